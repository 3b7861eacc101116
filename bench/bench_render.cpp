// Full renders of a finished section into the off-screen picture:
// the default run at 1600 x 900, and a large run (nx 2000, 20001 time lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "display/colours.h"
#include "tests/support/finished_run.h"
#include "display/liveplot.h"
#include "display/livequeue.h"
#include "display/lockwait.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "model/steplock.h"
#include "model/timestep.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "wells/wells.h"

namespace {

void RenderOnce() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  RenderSection(*gPicture);
  gPicture->Flush();
}

void BM_RenderDefaultRun(benchmark::State& state) {
  static const int ready = PrepareFinishedRun(100, 2000000, 5000);
  if (!ready) {
    state.SkipWithError("the default run could not be prepared");
    return;
  }
  gView.layout = static_cast<PlotLayout>(state.range(0));
  for (auto _ : state) RenderOnce();
  gView.layout = PlotLayout::Normal;
  state.SetLabel(state.range(0) == static_cast<int64_t>(PlotLayout::Normal) ? "normal" : "wheeler");
}
BENCHMARK(BM_RenderDefaultRun)
    ->Arg(static_cast<int64_t>(PlotLayout::Normal))
    ->Arg(static_cast<int64_t>(PlotLayout::Wheeler))
    ->Unit(benchmark::kMillisecond);

void BM_RenderLargeRun(benchmark::State& state) {
  static const int ready = PrepareFinishedRun(2000, 100000000, 5000);
  if (!ready || gParams.nframes != 20001) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  for (auto _ : state) RenderOnce();
  state.SetLabel("nx 2000, 20001 time lines");
}
BENCHMARK(BM_RenderLargeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// A view of the large run zoomed in three times (2x each way every time) at
// the middle of the section: about 1.6 % of its cells in view.
void BM_RenderLargeRunZoomed(benchmark::State& state) {
  static const int ready = PrepareFinishedRun(2000, 100000000, 5000);
  if (!ready || gParams.nframes != 20001) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  ResetView();
  for (int zoom = 0; zoom < 3; ++zoom) ZoomAtClick(MouseMode::ZoomIn, gView.picWidth / 2, gView.picHeight / 2);
  for (auto _ : state) RenderOnce();
  ResetView();
  state.SetLabel("zoomed 8x, nx 2000, 20001 time lines");
}
BENCHMARK(BM_RenderLargeRunZoomed)->Unit(benchmark::kMillisecond);

// One live-plot step of the large run: caption, topography curve of 2001
// nodes, the sea-level lines (the same step again and again).
void BM_LivePlotStepLargeRun(benchmark::State& state) {
  static const int ready = PrepareFinishedRun(2000, 100000000, 5000);
  if (!ready) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  ResetView();
  for (auto _ : state) LivePlotStep(gSeaLevel, gShoreNode);
  state.SetLabel("nx 2000");
}
BENCHMARK(BM_LivePlotStepLargeRun)->Unit(benchmark::kMicrosecond);

// The last steps of the large run as the live plot saw them: topography,
// sea level, shoreline and time, with the sea level and shoreline before.
struct RecordedStep {
  std::vector<double> topo;
  double seaLevel, previousSeaLevel;
  int16_t shoreNode, previousShoreNode;
  int32_t time;
};
constexpr int kRecordedSteps = 256;
std::vector<RecordedStep> gRecorded(kRecordedSteps);
int gStepsSeen = 0;

void RecordStep(double previousSeaLevel, int16_t previousShoreNode) {
  RecordedStep& step = gRecorded[static_cast<size_t>(gStepsSeen++ % kRecordedSteps)];
  step.topo.assign(gTopo, gTopo + gParams.nx + 1);
  step.seaLevel = gSeaLevel;
  step.previousSeaLevel = previousSeaLevel;
  step.shoreNode = gShoreNode;
  step.previousShoreNode = previousShoreNode;
  step.time = gTimePassed;
}

// The same step replaying the run's last 256 steps in turn, each with its
// own curve and sea level and a caption never drawn before, as a run draws
// them one after another.
void BM_LivePlotStepLargeRunReplay(benchmark::State& state) {
  static const int ready = [] {
    RunHooks hooks{};
    hooks.livePlotStep = RecordStep;
    SetRunHooks(hooks);
    const int made = PrepareFinishedRun(2000, 100000000, 5000);
    SetRunHooks(RunHooks{});
    std::rotate(gRecorded.begin(), gRecorded.begin() + gStepsSeen % kRecordedSteps, gRecorded.end());
    return made && gStepsSeen >= kRecordedSteps;
  }();
  if (!ready) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  ResetView();
  double* const topo = gTopo;
  const int16_t shore = gShoreNode;
  const double seaLevel = gSeaLevel;
  const int32_t time = gTimePassed;
  size_t i = 0;
  // Every caption new, as in a run: the times of the large run in turn.
  int32_t clock = 0;
  for (auto _ : state) {
    const RecordedStep& step = gRecorded[i];
    i = (i + 1) % gRecorded.size();
    gTopo = const_cast<double*>(step.topo.data());
    gSeaLevel = step.seaLevel;
    gShoreNode = step.shoreNode;
    clock = clock < 100000000 ? clock + 5000 : 5000;
    gTimePassed = clock;
    LivePlotStep(step.previousSeaLevel, step.previousShoreNode);
  }
  gTopo = topo;
  gShoreNode = shore;
  gSeaLevel = seaLevel;
  gTimePassed = time;
  state.SetLabel("nx 2000, the run's last 256 steps in turn");
}
BENCHMARK(BM_LivePlotStepLargeRunReplay)->Unit(benchmark::kMicrosecond);

// Renders started on this thread while the large run goes on its own
// thread, as zoom clicks, property changes and window refreshes during a run
// do, with the live plot queued for its drawer thread as the desktop
// program does: the renders' longest and mean length and the longest waits.
// step_us: the simulation thread's longest time from one step's hook to
// the next one's (safe point, the wait for gModelLock, the time step);
// queue_us: its longest hook (queueing the step, any wait for room);
// picture_wait_us: the drawer's longest wait for gPictureLock;
// model_wait_us: the simulation thread's longest for gModelLock;
// quiet_step_us, quiet_queue_us: the same before the first render.
std::atomic<long long> gRunSteps{0};
std::atomic<long long> gLastStepEnd{0};
std::atomic<long long> gLongestStep{0}, gLongestQueue{0};
std::atomic<int> gRendering{0};
std::atomic<long long> gStepsWhileRendering{0};

long long NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void KeepLongest(std::atomic<long long>& longest, long long value) {
  long long seen = longest.load();
  while (value > seen && !longest.compare_exchange_weak(seen, value)) {
  }
}

void TimedLivePlotStep(double previousSeaLevel, int16_t previousShoreNode) {
  const long long start = NowNanos();
  const long long last = gLastStepEnd.load();
  if (last != 0) KeepLongest(gLongestStep, start - last);
  QueueLivePlotStep(previousSeaLevel, previousShoreNode);
  const long long end = NowNanos();
  KeepLongest(gLongestQueue, end - start);
  gLastStepEnd = end;
  ++gRunSteps;
  if (gRendering.load()) ++gStepsWhileRendering;
}

void BM_RenderDuringLargeRun(benchmark::State& state) {
  constexpr int kRenders = 8;
  constexpr long long kQuietSteps = 2000;
  SetRunDefaults(2000, 100000000, 5000);
  SetPropertyPass(ComputeColumnsProperties);
  InstallQtPictureSurface();
  CreateDrawingResources();
  RunHooks hooks{};
  UseQueuedLivePlot(hooks, TimedLivePlotStep);
  SetRunHooks(hooks);
  // The program renders the section once at start-up; so here, before the
  // first run (the first text a thread draws costs a millisecond or more).
  if (PrepareTestedRun()) RefreshPicture();
  long long longestRender = 0, allRenders = 0, quietStep = 0, quietQueue = 0, steps = 0;
  int renders = 0;
  PictureLockWaits pictureWaits{};
  LockWaits modelWaits{0, 0};
  for (auto _ : state) {
    gRunSteps = 0;
    gLastStepEnd = 0;
    gLongestStep = 0;
    gLongestQueue = 0;
    gStepsWhileRendering = 0;
    Run();
    if (gRunState.load() == RunIdle) {
      state.SkipWithError("the large run could not be started");
      break;
    }
    ResetView();
    while (gRunSteps.load() < kQuietSteps && gRunState.load() == RunRunning) std::this_thread::yield();
    quietStep = std::max(quietStep, gLongestStep.exchange(0));
    quietQueue = std::max(quietQueue, gLongestQueue.exchange(0));
    TakePictureLockWaits();
    TakeModelLockWaits();
    for (int r = 0; r < kRenders && gRunState.load() == RunRunning; ++r) {
      const long long start = NowNanos();
      gRendering = 1;
      RefreshPicture();
      gRendering = 0;
      longestRender = std::max(longestRender, NowNanos() - start);
      allRenders += NowNanos() - start;
      ++renders;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const PictureLockWaits p = TakePictureLockWaits();
    const LockWaits m = TakeModelLockWaits();
    pictureWaits.longestMicros = std::max(pictureWaits.longestMicros, p.longestMicros);
    modelWaits.longestMicros = std::max(modelWaits.longestMicros, m.longestMicros);
    steps += gStepsWhileRendering.load();
    Stop();
  }
  SetRunHooks(RunHooks{});
  state.counters["render_ms"] = static_cast<double>(longestRender) / 1e6;
  state.counters["mean_render_ms"] = renders > 0 ? static_cast<double>(allRenders) / 1e6 / renders : 0.0;
  state.counters["step_us"] = static_cast<double>(gLongestStep.load()) / 1e3;
  state.counters["queue_us"] = static_cast<double>(gLongestQueue.load()) / 1e3;
  state.counters["quiet_step_us"] = static_cast<double>(quietStep) / 1e3;
  state.counters["quiet_queue_us"] = static_cast<double>(quietQueue) / 1e3;
  state.counters["picture_wait_us"] = static_cast<double>(pictureWaits.longestMicros);
  state.counters["model_wait_us"] = static_cast<double>(modelWaits.longestMicros);
  state.counters["steps_in_renders"] = static_cast<double>(steps);
  state.SetLabel("nx 2000, 20001 time lines, 8 renders during the run");
}
BENCHMARK(BM_RenderDuringLargeRun)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole large run (time loop and end of run) with its live plot: none
// (as the batch tool), every step drawn on the run's thread, or queued for
// the drawer thread as the desktop program does.
void BM_LargeRunWithLivePlot(benchmark::State& state) {
  static const int ready = PrepareFinishedRun(2000, 100000000, 5000);
  if (!ready || gParams.nframes != 20001) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  RunHooks hooks{};
  if (state.range(0) == 1) {
    hooks.livePlotStart = LivePlotStart;
    hooks.livePlotStep = LivePlotStep;
  } else if (state.range(0) == 2) {
    UseQueuedLivePlot(hooks);
  }
  ResetView();
  for (auto _ : state) {
    state.PauseTiming();
    if (!PrepareTestedRun()) {
      state.SkipWithError("the large run could not be prepared");
      break;
    }
    SetRunHooks(hooks);
    state.ResumeTiming();
    SimulateRun();
    state.PauseTiming();
    SetRunHooks(RunHooks{});
    state.ResumeTiming();
  }
  static const char* const kLabels[] = {"no live plot", "live plot on the run thread", "live plot queued"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_LargeRunWithLivePlot)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
