// The simulation thread together with the real live plot and renderer:
// random Run, Pause, Resume and Stop commands and view commands from this
// (user-interface) thread while runs draw into gPicture. Built under
// ThreadSanitizer, where Qt is not instrumented, so gPicture is a plain
// in-memory raster surface defined here instead of the Qt picture. Every
// wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/colours.h"
#include "display/liveplot.h"
#include "display/livequeue.h"
#include "display/lockwait.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "model/steplock.h"
#include "properties/properties.h"
#include "tests/support/recorder.h"

namespace {

// A raster picture in a plain pixel buffer. Lines and outlines are drawn
// pixel by pixel, fills cover the bounding box of the points: approximate,
// but every operation writes the memory the real picture would.
class MemoryPicture : public KeptSelection<PictureSurface> {
 public:
  MemoryPicture(int width, int height)
      : width_(width), height_(height),
        pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0xffffffffu) {}

  void Polygon(const PointI* points, int count) override {
    if (count <= 0) return;
    int left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
      left = std::min(left, points[i].x);
      right = std::max(right, points[i].x);
      top = std::min(top, points[i].y);
      bottom = std::max(bottom, points[i].y);
    }
    if (brush_.kind != BrushNull) Fill(left, top, right, bottom, brush_.colour);
    Outline(points, count, true);
  }
  void Polyline(const PointI* points, int count) override { Outline(points, count, false); }
  void Rectangle(int left, int top, int right, int bottom) override {
    if (brush_.kind != BrushNull) Fill(left, top, right, bottom, brush_.colour);
    const PointI corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    Outline(corners, 4, true);
  }
  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override {
    if (brush.kind != BrushNull) Fill(left, top, right, bottom, brush.colour);
  }
  void MoveTo(int x, int y) override { at_ = PointI{x, y}; }
  void LineTo(int x, int y) override {
    if (pen_.kind != PenNull) Line(at_.x, at_.y, x, y, pen_.colour);
    at_ = PointI{x, y};
  }
  void TextOut(int x, int y, const char* text) override {
    int length = 0;
    while (text[length]) ++length;
    const int w = length * font_.height / 2;
    int left = x;
    if ((align_ & AlignCentre) == AlignCentre)
      left = x - w / 2;
    else if (align_ & AlignRight)
      left = x - w;
    const int top = (align_ & AlignBottom) ? y - font_.height : y;
    Fill(left, top, left + w, top + font_.height, opaque_ ? background_ : textColour_);
    Line(left, top + font_.height / 2, left + w, top + font_.height / 2, textColour_);
  }
  int TextHeight() override { return font_.height; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  Colour PixelAt(int x, int y) const override {
    const uint32_t p = pixels_[Index(x, y)];
    return MakeRgb(static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                   static_cast<int>(p & 0xff));
  }
  int SaveImage(const char*) const override { return 0; }
  void Flush() override {}
  const uint32_t* ScanLine(int y) const override { return &pixels_[Index(0, y)]; }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  void Put(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[Index(x, y)] = 0xff000000u | (static_cast<uint32_t>(RedOf(c)) << 16) |
                           (static_cast<uint32_t>(GreenOf(c)) << 8) | static_cast<uint32_t>(BlueOf(c));
  }
  void Fill(int left, int top, int right, int bottom, Colour c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Put(x, y, c);
  }
  // Bresenham from (x0, y0) up to, not including, (x1, y1), clipped to
  // a band around the picture so that far-off coordinates cost nothing.
  void Line(int x0, int y0, int x1, int y1, Colour c) {
    const int64_t dx = std::abs(int64_t{x1} - x0), dy = -std::abs(int64_t{y1} - y0);
    if (dx > 4 * int64_t{width_} + 4 * int64_t{height_} || -dy > 4 * int64_t{width_} + 4 * int64_t{height_})
      return;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
      Put(x, y, c);
      const int64_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
  void Outline(const PointI* points, int count, bool closed) {
    if (pen_.kind == PenNull) return;
    for (int i = 1; i < count; ++i) Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pen_.colour);
    if (closed && count > 1) Line(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, pen_.colour);
  }

  int width_, height_;
  std::vector<uint32_t> pixels_;
  PointI at_{0, 0};
};

// The user-interface thread's message queue: the run thread posts the
// window repaint and the end of a run; this thread handles them between
// commands, in order.
std::mutex gQueueLock;
std::vector<std::function<void()>> gQueue;
std::atomic<int> gPaints{0};
std::atomic<int> gRunsFinished{0};
std::atomic<int> gLiveSteps{0};

void Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(gQueueLock);
  gQueue.push_back(std::move(work));
}

void HandleMessages() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(gQueueLock);
    work.swap(gQueue);
  }
  for (auto& w : work) w();
}

// The "&Simulation" items, as UpdateRunMenu leaves them; only the
// user-interface thread reads or writes them.
struct RunMenu {
  bool run = true, stop = false, pause = false, resume = false;
} gMenu;

void UpdateTestRunMenu() {
  switch (gRunState.load()) {
    case RunIdle: gMenu = RunMenu{true, false, false, false}; break;
    case RunRunning: gMenu = RunMenu{false, true, true, false}; break;
    case RunPaused: gMenu = RunMenu{false, true, false, true}; break;
    default: break;
  }
}

// The window's paint: reads every pixel of the picture under the lock, as
// the desktop program's paint does, and checks the picture's frame.
uint32_t gPaintSum = 0;
void PaintWindow() {
  std::lock_guard<std::mutex> lock(gPictureLock);
  if (!gPicture) return;
  uint32_t sum = 0;
  for (int y = 0; y < gPicture->Height(); ++y) {
    const uint32_t* row = gPicture->ScanLine(y);
    for (int x = 0; x < gPicture->Width(); ++x) sum = sum * 31u + row[x];
  }
  gPaintSum ^= sum;
  ++gPaints;
}

// On any thread: a repaint request, handled later by the UI thread.
void RequestRepaint() { Post(PaintWindow); }

void LiveStep(double previousSeaLevel, int16_t previousShoreNode) {
  LivePlotStep(previousSeaLevel, previousShoreNode);
  ++gLiveSteps;
}

// The desktop program's road: the step queued for the drawer thread.
void QueuedLiveStep(double previousSeaLevel, int16_t previousShoreNode) {
  QueueLivePlotStep(previousSeaLevel, previousShoreNode);
  ++gLiveSteps;
}

void RunFinished() {
  Post([] {
    UpdateTestRunMenu();
    RefreshPicture();
    ++gRunsFinished;
  });
}

// The live plot drawn on the simulation thread, or queued for a drawer
// thread as the desktop program does; the commands update the menu.
RunHooks LivePlotHooks(bool pipelined) {
  RunHooks hooks{};
  if (pipelined) {
    UseQueuedLivePlot(hooks, QueuedLiveStep);
  } else {
    hooks.livePlotStart = LivePlotStart;
    hooks.livePlotStep = LiveStep;
  }
  hooks.updateRunMenu = UpdateTestRunMenu;
  return hooks;
}

class ViewThreadFixture : public ::testing::Test {
 protected:
  void SetUpRuns(bool pipelined) {
    gView.picWidth = 200;
    gView.picHeight = 150;
    // The picture of the right size is kept by CreateDrawingResources,
    // which fills it white and makes the brushes, fonts and pens.
    {
      std::lock_guard<std::mutex> lock(gPictureLock);
      delete gPicture;
      gPicture = new MemoryPicture(gView.picWidth, gView.picHeight);
    }
    picture_ = gPicture;
    CreateDrawingResources();
    ASSERT_EQ(gPicture, picture_);
    SetViewWindowDefaults();
    gRunState = RunIdle;
    gSimDone = 0;
    gDelay = 0;
    SetStartupModelDefaults();
    SetViewModelDefaults();
    ASSERT_EQ(PrepareRun(), 1);
    RunHooks hooks = LivePlotHooks(pipelined);
    hooks.refreshPicture = RefreshPicture;
    hooks.runFinished = RunFinished;
    SetRunHooks(hooks);
    SetPropertyPass(ComputeColumnsProperties);
    SetPictureCopyHook(RequestRepaint);
    gLiveSteps = 0;
    UpdateTestRunMenu();
    RefreshPicture();
    HandleMessages();
  }
  void TearDown() override {
    Stop();
    WaitForRunThread();
    HandleMessages();
    SetRunHooks(RunHooks{});
    SetPictureCopyHook(nullptr);
    gDelay = 0;
    std::lock_guard<std::mutex> lock(gPictureLock);
    if (gPicture == picture_) {
      delete gPicture;
      gPicture = nullptr;
    }
  }
  PictureSurface* picture_ = nullptr;
  MessageBoxRecorder boxes_;
};

class ViewThreadTest : public ViewThreadFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { SetUpRuns(GetParam()); }
};

int RandomPropertyCommand(std::mt19937& random) {
  static const int kCommands[] = {kCmdGrainSize, kCmdPermeability, kCmdSorting, kCmdPorosity, kCmdFacies};
  return kCommands[random() % 5];
}

// The view change of one command, as the desktop program dispatches it.
// The property items change the property (and redraw by themselves when
// redraw is set).
void RandomViewChange(std::mt19937& random, bool redraw) {
  const int x = static_cast<int>(random() % static_cast<unsigned>(gView.picWidth));
  const int y = static_cast<int>(random() % static_cast<unsigned>(gView.picHeight));
  switch (random() % 9) {
    case 0: ZoomAtClick(MouseMode::ZoomIn, x, y); break;
    case 1: ZoomAtClick(MouseMode::ZoomOut, x, y); break;
    case 2: ZoomFull(); break;
    case 3: VerticalEnlarge(); break;
    case 4: VerticalReduce(); break;
    case 5: VerticalFull(); break;
    case 6:
      if (redraw)
        SelectDisplayProperty(RandomPropertyCommand(random));
      else
        SetDisplayPropertyFromCommand(RandomPropertyCommand(random));
      return;
    case 7: SetDisplayPropertyFromCommand(RandomPropertyCommand(random)); break;
    default: ResetView(); break;
  }
  if (redraw) RefreshPicture();
}

// Polls the message queue until cond holds, at most about five seconds.
template <typename Cond>
bool PumpUntil(Cond cond) {
  for (int i = 0; i < 5000; ++i) {
    HandleMessages();
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  HandleMessages();
  return cond();
}

TEST_P(ViewThreadTest, RandomRunAndViewCommandsWithLivePlotAndRenderer) {
  std::mt19937 random(20240131);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int runs = 0, pauses = 0, stops = 0, views = 0;
  for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < deadline; ++i) {
    if (random() % 2 == 0) HandleMessages();
    gDelay = static_cast<int16_t>(random() % 3);  // 0, 1 or 2 ms
    switch (random() % 16) {
      case 0:
      case 1:
        if (gMenu.run) {
          // Short runs, so that many start and end; some long enough for
          // the live plot to meet many view changes.
          gParams.end_of_tms = (random() % 4 == 0 ? 60 : 6) * gParams.dt;
          ::Run();
          ++runs;
        }
        break;
      case 2:
        if (gMenu.pause) {
          Pause();
          ++pauses;
        }
        break;
      case 3:
      case 9:
        if (gMenu.resume) Resume();
        break;
      case 4:
        if (gMenu.stop && random() % 8 == 0) {
          Stop();
          ++stops;
          EXPECT_EQ(gRunState.load(), RunIdle);
          EXPECT_EQ(gSimDone.load(), 1);
        }
        break;
      case 5:
        // A redraw with no command behind it, as a paint after an uncovered
        // window, whether or not a run draws.
        RefreshPicture();
        break;
      case 6:
      case 7:
      case 8:
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        break;
      default:
        // The view changes under the picture lock while the live plot
        // reads the view, and the section is redrawn at once, as the
        // desktop program does, also while a run writes the arrays.
        RandomViewChange(random, true);
        ++views;
        break;
    }
  }
  if (gMenu.stop) Stop();
  WaitForRunThread();
  ASSERT_TRUE(PumpUntil([] { return gRunState.load() == RunIdle; }));
  HandleMessages();
  UpdateTestRunMenu();
  EXPECT_GT(runs, 5);
  EXPECT_GT(views, 100);
  EXPECT_GT(gLiveSteps.load(), 0);
  EXPECT_GT(gPaints.load(), 0);
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_TRUE(gMenu.run);
  EXPECT_FALSE(gMenu.stop || gMenu.pause || gMenu.resume);
  EXPECT_EQ(gPicture, picture_);
  EXPECT_GE(gView.firstNode, 0);
  EXPECT_LE(gView.lastNode, gParams.nx);
  EXPECT_LT(gView.firstNode, gView.lastNode);
  EXPECT_LT(gView.elevBottom, gView.elevTop);
  EXPECT_TRUE(boxes_.boxes().empty());
  std::printf("runs %d (finished %d), pauses %d, stops %d, view commands %d, live steps %d, paints %d\n",
              runs, gRunsFinished.load(), pauses, stops, views, gLiveSteps.load(), gPaints.load());

  // A last complete run ends by itself and leaves the finished section.
  gParams.end_of_tms = 20 * gParams.dt;
  gDelay = 0;
  ::Run();
  ASSERT_TRUE(PumpUntil([] { return gRunState.load() == RunIdle; }));
  WaitForRunThread();
  ASSERT_TRUE(PumpUntil([] { return gMenu.run; }));
  EXPECT_EQ(gSimDone.load(), 1);
  EXPECT_GT(gPoro[0][50], 0.0);
  ZoomFull();
  RefreshPicture();
  HandleMessages();
  // The finished section draws cells: some plot-area pixel is not white.
  bool coloured = false;
  {
    std::lock_guard<std::mutex> lock(gPictureLock);
    for (int y = gView.marginY; y < gView.picHeight - gView.marginY && !coloured; ++y)
      for (int x = gView.marginX; x < gView.picWidth - gView.marginX; ++x)
        if (gPicture->PixelAt(x, y) != MakeRgb(255, 255, 255) && gPicture->PixelAt(x, y) != 0) {
          coloured = true;
          break;
        }
  }
  EXPECT_TRUE(coloured);
}

// The desktop program also redraws after a view command while a run goes.
// The renderer then reads the arrays the run thread writes: the layers of
// each step, gStratFrame (time lines, base ticks, wells) from BuildFrames
// and the property rows (cell colours, well logs) from the property pass,
// whose blocks several workers share. The renderer holds the model lock
// exclusively and the writers hold it shared, so ThreadSanitizer sees no
// race; redraws come often enough to meet every part of the run.
TEST_P(ViewThreadTest, RedrawWhileRunning) {
  std::mt19937 random(7);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int runs = 0, loops = 0, pauses = 0;
  while (runs < 40 && std::chrono::steady_clock::now() < deadline) {
    ++loops;
    HandleMessages();
    if (gMenu.run) {
      // An end of run long enough to meet a redraw; every other run has
      // 201 x 101 cells, enough for the property pass to share its blocks
      // of columns among helper threads.
      gParams.end_of_tms = (runs % 2 == 0 ? 200 : 100) * gParams.dt;
      ::Run();
      ++runs;
    }
    // Now and then a pause, held across a redraw: Pause builds the frames
    // once every worker is held, with no lock of theirs left to wait for.
    if (gMenu.pause && random() % 16 == 0) {
      Pause();
      ++pauses;
      RandomViewChange(random, true);
      Resume();
    }
    RandomViewChange(random, true);
    // One command at a time, as a user gives them: the run thread gets the
    // picture lock in between.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
  }
  ASSERT_TRUE(PumpUntil([] { return gRunState.load() == RunIdle && gMenu.run; }));
  WaitForRunThread();
  std::printf("loops %d, runs %d, pauses %d, finished %d, live steps %d\n", loops, runs, pauses,
              gRunsFinished.load(), gLiveSteps.load());
  EXPECT_GT(runs, 1);
  EXPECT_EQ(gPicture, picture_);
  EXPECT_TRUE(boxes_.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(LivePlot, ViewThreadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Queued" : "OnRunThread");
                         });

// The drawer thread's queue against Pause, Stop and the delay. The commands
// refresh nothing here, so the picture after them is what the live plot drew.
class LiveQueueTest : public ViewThreadFixture {
 protected:
  void SetUp() override {
    SetUpRuns(true);
    SetRunHooks(LivePlotHooks(true));
    SetPictureCopyHook(nullptr);
    TakePictureLockWaits();
  }
};

std::vector<uint32_t> PictureCopy() {
  std::lock_guard<std::mutex> lock(gPictureLock);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < gPicture->Height(); ++y)
    pixels.insert(pixels.end(), gPicture->ScanLine(y), gPicture->ScanLine(y) + gPicture->Width());
  return pixels;
}

// The live plot of the first `steps` steps of a fresh run, each drawn on
// the run's own thread as soon as it is done.
std::atomic<int> gReplaySteps{0};
int gReplayEnd = 0;
std::vector<uint32_t> ReplayedPicture(int steps) {
  RunHooks hooks{};
  hooks.livePlotStart = LivePlotStart;
  hooks.livePlotStep = [](double previousSeaLevel, int16_t previousShoreNode) {
    LivePlotStep(previousSeaLevel, previousShoreNode);
    if (++gReplaySteps == gReplayEnd) Stop();  // the run ends before its next step
  };
  SetRunHooks(hooks);
  gReplaySteps = 0;
  gReplayEnd = steps;
  gDelay = 0;
  EXPECT_EQ(PrepareTestedRun(), 1);
  SimulateRun();
  EXPECT_EQ(gReplaySteps.load(), steps);
  return PictureCopy();
}

template <typename Cond>
bool WaitUntil(Cond cond) {
  for (int i = 0; i < 5000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

// While the drawer cannot draw, the queue fills and the run waits for room
// (counted as a wait); Pause then has every step the run did drawn, in
// order, as if each had been drawn at once; Stop from the pause draws
// nothing more and leaves no drawer.
TEST_F(LiveQueueTest, FullQueueHoldsTheRunAndPauseDrawsEveryStepDone) {
  gParams.end_of_tms = 30000 * gParams.dt;
  ::Run();
  ASSERT_TRUE(WaitUntil([] { return gLiveSteps.load() > 0; }));
  std::unique_lock<std::mutex> picture(gPictureLock);
  const int before = gLiveSteps.load();
  ASSERT_TRUE(WaitUntil([] { return LivePlotStepsQueued() == LivePlotQueueLength(); }));
  const int queued = gLiveSteps.load();
  EXPECT_LE(queued, before + LivePlotQueueLength());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gLiveSteps.load(), queued) << "the run goes on past a full queue";
  picture.unlock();
  Pause();
  EXPECT_EQ(gRunState.load(), RunPaused);
  EXPECT_EQ(LivePlotStepsQueued(), 0);
  const int steps = gLiveSteps.load();
  EXPECT_GT(steps, queued);
  const std::vector<uint32_t> paused = PictureCopy();
  const PictureLockWaits waits = TakePictureLockWaits();
  EXPECT_GE(waits.queueCount, 1);
  EXPECT_GE(waits.queueLongestMicros, 15000);

  Stop();
  EXPECT_EQ(LivePlotQueueLength(), 0) << "a drawer left after the run";
  EXPECT_EQ(gLiveSteps.load(), steps);
  EXPECT_TRUE(PictureCopy() == paused) << "drawn after Stop";
  EXPECT_TRUE(ReplayedPicture(steps) == paused);
}

// Stop while the drawer lags: the steps done are all drawn before Stop
// returns, and nothing after it.
TEST_F(LiveQueueTest, StopDrawsTheStepsDoneAndNothingAfter) {
  gParams.end_of_tms = 30000 * gParams.dt;
  ::Run();
  ASSERT_TRUE(WaitUntil([] { return gLiveSteps.load() > 300; }));
  Stop();
  const int steps = gLiveSteps.load();
  EXPECT_EQ(LivePlotStepsQueued(), 0);
  EXPECT_EQ(LivePlotQueueLength(), 0);
  const std::vector<uint32_t> stopped = PictureCopy();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(PictureCopy() == stopped) << "drawn after Stop";
  EXPECT_TRUE(ReplayedPicture(steps) == stopped);
}

// A run that ends by itself leaves the picture of all its steps, and no
// drawer.
TEST_F(LiveQueueTest, EndOfRunDrawsEveryStep) {
  gParams.end_of_tms = 150 * gParams.dt;
  ::Run();
  WaitForRunThread();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gLiveSteps.load(), 150);
  EXPECT_EQ(LivePlotQueueLength(), 0);
  const std::vector<uint32_t> finished = PictureCopy();
  // The last step ends the run: no Stop in the replay.
  gReplaySteps = 0;
  gReplayEnd = -1;
  RunHooks hooks{};
  hooks.livePlotStart = LivePlotStart;
  hooks.livePlotStep = [](double previousSeaLevel, int16_t previousShoreNode) {
    LivePlotStep(previousSeaLevel, previousShoreNode);
    ++gReplaySteps;
  };
  SetRunHooks(hooks);
  ASSERT_EQ(PrepareTestedRun(), 1);
  SimulateRun();
  EXPECT_EQ(gReplaySteps.load(), 150);
  EXPECT_TRUE(PictureCopy() == finished);
}

// With a delay each step is drawn and shown before the run sleeps, however
// slowly the drawer goes: no step waits in the queue when the next begins.
std::atomic<int> gShown{0};
std::atomic<int> gMostQueued{0};
std::atomic<int> gUnshown{0};
TEST_F(LiveQueueTest, DelayShowsEachStepBeforeTheSleep) {
  gShown = gMostQueued = gUnshown = 0;
  SetPictureCopyHook([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a slow window
    ++gShown;
  });
  RunHooks hooks = LivePlotHooks(true);
  hooks.livePlotStep = [](double previousSeaLevel, int16_t previousShoreNode) {
    gMostQueued = std::max(gMostQueued.load(), LivePlotStepsQueued());
    // The start's picture and every step before this one are shown.
    if (gShown.load() != gLiveSteps.load() + 1) ++gUnshown;
    QueuedLiveStep(previousSeaLevel, previousShoreNode);
  };
  SetRunHooks(hooks);
  gDelay = 1;
  gParams.end_of_tms = 12 * gParams.dt;
  ::Run();
  WaitForRunThread();
  EXPECT_EQ(gLiveSteps.load(), 12);
  EXPECT_EQ(gMostQueued.load(), 0);
  EXPECT_EQ(gUnshown.load(), 0);
  EXPECT_EQ(gShown.load(), 13);
}

using Clock = std::chrono::steady_clock;

// A render the user starts during a run gives way to the run's steps
// (and to the live plot's drawer, where it has one): steps go on while it
// draws, and no step waits for a lock for long against the render. Every
// time line is drawn (timelineInterval 1) over 300 nodes, so the render is
// long against a step; the delay keeps the run going all the while.
TEST_P(ViewThreadTest, RenderDuringRunGivesWayToTheSteps) {
  gParams.nx = 300;
  gParams.end_of_tms = 2000 * gParams.dt;
  gParams.timelineInterval = 1;
  gDelay = 1;
  // No window: the waits are the renders' alone.
  SetPictureCopyHook(nullptr);
  const int first = gLiveSteps.load();
  ::Run();
  ASSERT_EQ(gRunState.load(), RunRunning);
  ASSERT_TRUE(PumpUntil([first] { return gLiveSteps.load() > first + 5; }));
  ResetView();
  // A render that kept both locks would let one step a render through at
  // most, and a step would wait for most of the render. The steps that go
  // by depend on the cores the system gives the run: up to ten renders,
  // until twice as many steps and two more have gone by.
  long long longestRender = 0, pictureWait = 0, modelWait = 0;
  int steps = 0, renders = 0;
  while (renders < 10 && steps < 2 * renders + 2) {
    TakePictureLockWaits();
    TakeModelLockWaits();
    const int before = gLiveSteps.load();
    const auto start = Clock::now();
    RefreshPicture();
    ++renders;
    longestRender = std::max<long long>(
        longestRender, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    steps += gLiveSteps.load() - before;
    pictureWait = std::max(pictureWait, TakePictureLockWaits().longestMicros);
    modelWait = std::max(modelWait, TakeModelLockWaits().longestMicros);
  }
  ASSERT_EQ(gRunState.load(), RunRunning) << "the run ended before the renders did";
  Stop();
  std::printf("%d renders, the longest %lld us: %d steps meanwhile; longest waits: picture %lld us, model %lld us\n",
              renders, longestRender, steps, pictureWait, modelWait);
  EXPECT_GE(steps, 2 * renders + 2);
  EXPECT_LT(pictureWait, longestRender / 2);
  EXPECT_LT(modelWait, longestRender / 2);
}

// A step's work between its lock takings, on the CPU: a thread that
// yields may lose it for milliseconds on a loaded machine.
void Pause20Microseconds() {
  const auto end = Clock::now() + std::chrono::microseconds(20);
  while (Clock::now() < end) {
  }
}

class GiveWayTest : public ViewThreadFixture {
 protected:
  void SetUp() override { SetUpRuns(false); }
};

// A render that gives way with no step in between draws the picture the
// render with no run draws, pixel for pixel: the stand-in steps here take
// the locks and select other objects and another position in gPicture,
// drawing nothing, and the render selects its own again. They take their
// turns in the middle of the render, which a render that kept the locks
// would not let them.
TEST_F(GiveWayTest, RenderThatGivesWayDrawsTheSequentialPicture) {
  gParams.timelineInterval = 1;
  SimulateRun();
  HandleMessages();
  ASSERT_EQ(gSimDone.load(), 1);
  const std::vector<uint32_t> sequential = (RefreshPicture(), PictureCopy());

  std::atomic<bool> done{false};
  std::mutex turnsLock;
  std::vector<Clock::time_point> turns;
  auto noteTurn = [&] {
    std::lock_guard<std::mutex> lock(turnsLock);
    turns.push_back(Clock::now());
  };
  std::thread pictureStep([&] {
    while (!done) {
      {
        std::unique_lock<std::mutex> lock = LockPictureForStep();
        gPicture->SelectPen(kNullPen);
        gPicture->SelectBrush(Brush{BrushSolid, MakeRgb(255, 0, 0)});
        gPicture->SelectFont(Font{"Arial", 40});
        gPicture->SetTextAlign(AlignRight | AlignBottom);
        gPicture->SetTextColour(MakeRgb(0, 0, 255));
        gPicture->SetBackground(MakeRgb(0, 255, 0), 0);
        gPicture->MoveTo(gView.picWidth / 2, gView.picHeight / 2);
      }
      noteTurn();
      Pause20Microseconds();
    }
  });
  std::thread modelStep([&] {
    while (!done) {
      { const std::shared_lock<std::shared_mutex> lock = LockModelForStep(); }
      noteTurn();
      Pause20Microseconds();
    }
  });
  // Both at work before the render starts.
  for (int i = 0; i < 5000; ++i) {
    {
      std::lock_guard<std::mutex> lock(turnsLock);
      if (turns.size() >= 20) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // As during a run, with the two threads for its steps. Whether they are
  // on a core while the render goes is the system's choice: up to five
  // renders, until one lets them in in its middle three fifths.
  gRunState = RunRunning;
  long middle = 0;
  for (int render = 0; render < 5 && middle < 2; ++render) {
    const auto start = Clock::now();
    RefreshPicture();
    const auto end = Clock::now();
    EXPECT_TRUE(PictureCopy() == sequential) << "render " << render;
    const auto from = start + (end - start) / 5, to = end - (end - start) / 5;
    std::lock_guard<std::mutex> lock(turnsLock);
    middle = std::count_if(turns.begin(), turns.end(), [&](Clock::time_point t) { return t > from && t < to; });
  }
  gRunState = RunIdle;
  done = true;
  pictureStep.join();
  modelStep.join();
  HandleMessages();
  EXPECT_GE(middle, 2);
}

}  // namespace
