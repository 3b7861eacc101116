// Run control: the Run, Pause, Resume and Stop commands and the simulation
// thread.
//
// The lock rule of the program, three locks: gPictureLock (display: the
// picture and gView) is taken before gModelLock (model: shared by the run's
// writes, exclusive for a reader on another thread), never after; neither is
// taken while gControlMutex (below: where the commands and the run meet) is
// held, except by Pause, which takes gModelLock once every worker is held.
// None is held at a safe point or while a hook runs. The live-plot drawer
// a run may have (the livePlotDrain and livePlotEnd hooks wait for it)
// takes gPictureLock alone and waits for no other thread. The run and the
// drawer take the two through LockModelForStep and LockPictureForStep,
// which announce their waits: a render during a run gives both up within a
// millisecond of one (display/giveway.h).
//
// Safe points: the thread is held (Pause) or ended (Stop) only at the start
// of a time step (and after the last one), during its delay sleep, before
// each block of the end-of-run property pass (whose helpers pass the same
// point), and just before it turns idle. Pause returns once every worker is
// held; Stop returns once the thread has ended. Hooks run on the thread that
// calls them and must not wait for the user-interface thread (post to it
// instead), since Pause and Stop wait for the simulation thread there.
#include "model/runcontrol.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/curves.h"
#include "model/parallel.h"
#include "model/parameters.h"
#include "model/pendingclear.h"
#include "model/state.h"
#include "model/steplock.h"
#include "model/steprecord.h"
#include "model/timestep.h"
#include "platform/msgbox.h"

std::atomic<int32_t> gRunState{RunIdle};
std::atomic<int32_t> gSimDone{0};
std::atomic<int16_t> gDelay{0};
std::atomic<int32_t> gStopSignal{0};

namespace {

RunHooks gHooks{};
PropertyPass gPropertyPass = nullptr;
RowPropertyPass gRowPass = nullptr;         // with gEmptyCellsPass: the row-wise property pass
RowPropertyPass gEmptyCellsPass = nullptr;
std::thread gWorkerThread;

std::mutex gControlMutex;
std::condition_variable gControlChanged;
bool gStopRequested = false;  // Stop: end at the next safe point
bool gRunActive = false;      // a run body (thread or SimulateRun) is executing
int gWorkers = 0;             // threads doing run work: the run thread, property helpers
int gHeldWorkers = 0;         // of those, waiting at a safe point while paused
std::thread::id gRunThreadId;

void CallHook(void (*hook)()) {
  if (hook) hook();
}

// With the lock held: wait while paused. 1 to go on, 0 when stopped.
int HoldWhilePaused(std::unique_lock<std::mutex>& lock) {
  while (gRunState.load() == RunPaused && !gStopRequested && !gStopSignal.load()) {
    ++gHeldWorkers;
    gControlChanged.notify_all();
    gControlChanged.wait(lock);
    --gHeldWorkers;
  }
  return gStopRequested || gStopSignal.load() ? 0 : 1;
}

int SafePoint() {
  std::unique_lock<std::mutex> lock(gControlMutex);
  return HoldWhilePaused(lock);
}

// The optional delay after a step; a delay of 0 or below does not sleep.
// Pause and Stop end the sleep at once.
int SleepDelay(int16_t delay) {
  if (delay <= 0) return 1;
  std::unique_lock<std::mutex> lock(gControlMutex);
  gControlChanged.wait_for(lock, std::chrono::milliseconds(delay),
                           [] { return gStopRequested || gRunState.load() == RunPaused; });
  return HoldWhilePaused(lock);
}

// The change to idle at the end of a run, itself a safe point. 0 when the
// run was stopped instead.
int FinishRun() {
  std::unique_lock<std::mutex> lock(gControlMutex);
  if (!HoldWhilePaused(lock)) return 0;
  gRunState = RunIdle;
  gSimDone = 1;
  return 1;
}

// A worker's change of state (begins or ends its part of the run).
void CountWorker(int change) {
  std::lock_guard<std::mutex> lock(gControlMutex);
  gWorkers += change;
  gControlChanged.notify_all();
}

// Blocks 0 .. blocks - 1 of work shared among `threads` workers, the run
// thread one of them; every worker passes a safe point before each block,
// and each block holds gModelLock shared (the lock prefers readers, so a
// redraw that wants it exclusively may wait while the workers keep taking
// it, at most until the pass ends). Each worker counts itself while it
// works; the run thread's own count is dropped meanwhile, since waiting for
// helpers is no work a pause need wait for. 0 when the run was stopped.
int WorkOnBlocks(int blocks, unsigned threads, const std::function<void(int)>& doBlock) {
  if (threads > static_cast<unsigned>(blocks)) threads = static_cast<unsigned>(blocks);
  if (threads < 1) threads = 1;
  std::atomic<int> next{0};
  auto work = [&] {
    for (;;) {
      if (!SafePoint()) return;
      const int block = next++;
      if (block >= blocks) return;
      const std::shared_lock<std::shared_mutex> model = LockModelForStep();
      doBlock(block);
    }
  };

  if (threads == 1) {
    work();
  } else {
    CountWorker(-1);
    RunParts(threads, [&](unsigned) {
      CountWorker(+1);
      work();
      CountWorker(-1);
    });
    CountWorker(+1);
  }
  std::lock_guard<std::mutex> lock(gControlMutex);
  return gStopRequested || gStopSignal.load() ? 0 : 1;
}

// The end-of-run properties of every cell, the values those of one column
// after the other, on every core when the section is large enough to gain.
// With the row-wise passes installed: blocks of time lines, then blocks of
// columns for the empty cells, walking memory in order. Otherwise blocks of
// columns, some four per thread so that uneven columns even out. 0 when
// the run was stopped.
int ComputeSectionProperties() {
  constexpr double kParallelCells = 2e4;  // smaller sections stay on one thread
  const int nodes = gParams.nx + 1, frames = gParams.nframes;
  const unsigned threads =
      static_cast<double>(frames) * nodes >= kParallelCells ? WorkerThreads() : 1;

  if (gRowPass && gEmptyCellsPass) {
    // Blocks of about 2048 cells, or smaller so that every thread gets some
    // four of them: a million-cell section's last blocks then end close
    // together.
    constexpr int kBlockCells = 2048;
    const int rowsPerBlock =
        std::max(1, std::min(kBlockCells / nodes, frames / static_cast<int>(4 * threads)));
    const int rowBlocks = (frames + rowsPerBlock - 1) / rowsPerBlock;
    if (!WorkOnBlocks(rowBlocks, threads, [&](int block) {
          const int first = block * rowsPerBlock;
          gRowPass(first, std::min(first + rowsPerBlock, frames));
        }))
      return 0;
    // The second pass only copies: at most about a million cells a block and
    // some four blocks a thread; where those would be narrower than 64
    // columns, one block a thread, in whole cache lines (8 columns), so that
    // every thread takes part. A small section is copied on this thread in
    // less time than helpers take to wake.
    constexpr double kParallelCopyCells = 1 << 18;
    int columnsPerBlock = std::min((1 << 20) / std::max(frames, 1), nodes / static_cast<int>(4 * threads));
    if (columnsPerBlock < 64) {
      const int share = (nodes + static_cast<int>(threads) - 1) / static_cast<int>(threads);
      columnsPerBlock = std::max(16, (share + 7) / 8 * 8);
    }
    const int columnBlocks = (nodes + columnsPerBlock - 1) / columnsPerBlock;
    const unsigned copyThreads =
        static_cast<double>(frames) * nodes >= kParallelCopyCells ? threads : 1;
    return WorkOnBlocks(columnBlocks, copyThreads, [&](int block) {
      const int first = block * columnsPerBlock;
      gEmptyCellsPass(first, std::min(first + columnsPerBlock, nodes));
    });
  }

  constexpr int kMaxBlockNodes = 16;  // columns per block of work, at most
  int blockNodes = nodes / static_cast<int>(4 * threads);
  if (blockNodes > kMaxBlockNodes) blockNodes = kMaxBlockNodes;
  if (blockNodes < 1) blockNodes = 1;
  const int blocks = (nodes + blockNodes - 1) / blockNodes;
  return WorkOnBlocks(blocks, threads, [&](int block) {
    const int first = block * blockNodes;
    const int last = first + blockNodes - 1 < nodes - 1 ? first + blockNodes - 1 : nodes - 1;
    gPropertyPass(static_cast<int16_t>(first), static_cast<int16_t>(last));
  });
}

// gTimePassed is written here on the run thread while a redraw on the
// user-interface thread may print it in the time caption: the writes are
// atomic so the caption reads a whole value.
void SetTimePassed(int32_t t) { std::atomic_ref<int32_t>(gTimePassed).store(t); }

int32_t TimeValue(int64_t t) {
  if (t > INT32_MAX) return INT32_MAX;
  if (t < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// The time loop and the end of run. Model time is counted in 64 bits so that
// the last advance past end_of_tms cannot overflow.
// The pages of the set faulted in on other cores while the time loop
// starts, which write nothing the loop reads or writes; it ends (joined)
// before the end of run or any return from the run.
class BackgroundPopulate {
 public:
  // keepFree cores are left to the time loop (and the live plot's drawer).
  explicit BackgroundPopulate(unsigned keepFree) {
    if (ModelArraysPaged() && WorkerThreads() > 1) {
      try {
        thread_ = std::thread([keepFree] { PopulateModelArrays(keepFree); });
        return;
      } catch (...) {  // no thread to be had: on this one
      }
    }
    PopulateModelArrays();
  }
  ~BackgroundPopulate() { Finish(); }
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

void RunBody() {
  const ModelParameters& p = gParams;
  CallHook(gHooks.livePlotStart);
  ComputeTransportLengths();
  // A live plot that ends its drawer has one: it needs a core of its own.
  BackgroundPopulate populate(gHooks.livePlotEnd ? 2u : 1u);

  int64_t t = p.dt;
  SetTimePassed(TimeValue(t));
  double previousSeaLevel = mean_sl;
  int16_t previousShoreNode = 0;
  int16_t j = 1;
  while (t <= p.end_of_tms) {
    if (!SafePoint()) return;
    {
      const std::shared_lock<std::shared_mutex> model = LockModelForStep();
      AdvanceTimeStep(j);
      RecordStep(j);
    }
    if (gHooks.livePlotStep) gHooks.livePlotStep(previousSeaLevel, previousShoreNode);
    // With a delay the step is on the screen before the sleep begins.
    const int16_t delay = gDelay.load();
    if (delay != 0) CallHook(gHooks.livePlotDrain);
    previousSeaLevel = gSeaLevel;
    previousShoreNode = gShoreNode;
    t += p.dt;
    SetTimePassed(TimeValue(t));
    j = static_cast<int16_t>(j + 1);
    if (!SleepDelay(delay)) return;
  }
  // Where the next step would start: without a delay there is no sleep to
  // end in, and a Stop during the last step must not reach the end of run.
  if (!SafePoint()) return;
  // Every step is drawn before the end of run.
  CallHook(gHooks.livePlotEnd);

  SetTimePassed(TimeValue(t - p.dt));
  CallHook(gHooks.setWaitCursor);
  populate.Finish();
  {
    const std::shared_lock<std::shared_mutex> model = LockModelForStep();
    BuildFrames();
  }
  if (!ComputeSectionProperties()) return;
  if (!FinishRun()) return;
  CallHook(gHooks.runFinished);
}

void BeginRun() {
  std::lock_guard<std::mutex> lock(gControlMutex);
  gStopRequested = false;
  gWorkers = 1;
  gHeldWorkers = 0;
  gRunActive = true;
  gRunState = RunRunning;
}

void EndRun() {
  std::lock_guard<std::mutex> lock(gControlMutex);
  gRunActive = false;
  gWorkers = 0;
  gControlChanged.notify_all();
}

void SimulationThread() {
  {
    std::lock_guard<std::mutex> lock(gControlMutex);
    gRunThreadId = std::this_thread::get_id();
  }
  RunBody();
  CallHook(gHooks.livePlotEnd);  // a stopped run's steps drawn before Stop returns
  EndRun();
}

int OnRunThread() { return gRunActive && std::this_thread::get_id() == gRunThreadId; }

// A run without the property pass would end with empty properties, so it
// is refused (a program or test that forgot SetPropertyPass).
int HavePropertyPass() {
  if (gPropertyPass) return 1;
  ShowMessageBox(gMainWindow, "No end-of-run property pass is installed: the run is refused.",
                 "Error", MbOk | MbIconExclamation);
  return 0;
}

}  // namespace

void SetRunHooks(const RunHooks& hooks) { gHooks = hooks; }

void SetPropertyPass(PropertyPass pass) { gPropertyPass = pass; }

void SetRowPropertyPasses(RowPropertyPass rows, RowPropertyPass emptyCells) {
  gRowPass = rows;
  gEmptyCellsPass = emptyCells;
}

int WaveBaseTest() {
  if (!gArraysAllocated) return 0;
  if (!CheckCurveCoverage()) return 0;
  const ModelParameters& p = gParams;
  // The deepest wave base of the run: below the sine's trough
  // (-amplitude_sl) or the lowest point of the sea-level curve.
  const double lowest = LowestSeaLevelOfRun();
  const int16_t n = FindWavebaseNode(lowest - wavebase, 1);
  if (n != p.nx - 1) return 1;

  // Cells needed to reach the deepest wave base, as a 16-bit count.
  double cells = std::trunc((p.h0 + wavebase - lowest) / p.dy + 2.0);
  if (std::isnan(cells)) cells = 0;
  if (cells > INT16_MAX) cells = INT16_MAX;
  if (cells < INT16_MIN) cells = INT16_MIN;
  char text[256];
  std::snprintf(text, sizeof text,
                "Wavebase outside simulation grid!\nPlease adjust simulation parameters.\n"
                "You''l need at least %d gridcells.",
                static_cast<int>(static_cast<int16_t>(cells)));
  std::string message = text;
  if (CurveInForce(gSeaLevelCurve)) {
    std::snprintf(text, sizeof text, "\nThe sea-level curve falls to %.2f m:\n", lowest);
    message += text;
    message += gSeaLevelCurve.path;
  }
  ShowMessageBox(gMainWindow, message.c_str(), "Error", MbOk | MbIconExclamation);
  return 0;
}

void SimulateRun() {
  if (!gArraysAllocated) return;
  if (!HavePropertyPass()) return;
  {
    std::lock_guard<std::mutex> lock(gControlMutex);
    if (gRunActive) return;  // a run is going on its thread
  }
  BeginRun();
  {
    std::lock_guard<std::mutex> lock(gControlMutex);
    gRunThreadId = std::this_thread::get_id();
  }
  RunBody();
  CallHook(gHooks.livePlotEnd);
  EndRun();
}

namespace {

// The wave-base test on the initial slope the parameters give, without a
// preparation: 1 when it would pass. 0 also for parameters the preparation
// refuses (its box then tells why) and whenever a forcing curve is in
// force (its coverage check may have to speak).
int WaveBaseMeetsSlope() {
  const ModelParameters& p = gParams;
  if (p.nx < 2 || p.nx >= INT16_MAX) return 0;
  if (CurveInForce(gSeaLevelCurve) || CurveInForce(gSupplyCurve)) return 0;
  std::vector<double> topo(static_cast<size_t>(p.nx) + 1);
  topo[0] = p.h0;
  for (size_t n = 1; n < topo.size(); ++n) topo[n] = topo[n - 1] - p.dy;
  return FindWavebaseNodeIn(topo.data(), LowestSeaLevelOfRun() - wavebase, 1) != p.nx - 1;
}

}  // namespace

int PrepareTestedRun() {
  // Past the wave-base test the second preparation would start from the
  // fresh state of the first, which is the state one preparation gives.
  if (WaveBaseMeetsSlope()) return PrepareRun();
  return PrepareRun() && WaveBaseTest() && PrepareRun();
}

int PrepareTestedRunForRun() {
  if (WaveBaseMeetsSlope()) return PrepareRunForRun();
  if (PrepareRunForRun() && WaveBaseTest() && PrepareRunForRun()) return 1;
  AwaitClearedModelArrays();  // no run follows to clear what the first one left
  return 0;
}

void Run() {
  if (gRunState.load() != RunIdle) return;
  if (!HavePropertyPass()) return;
  WaitForRunThread();  // the thread of the last run has ended or is ending
  if (!PrepareTestedRunForRun()) return;
  BeginRun();
  CallHook(gHooks.updateRunMenu);
  if (gWorkerThread.joinable()) gWorkerThread.detach();  // Run from the last run's own hook
  gWorkerThread = std::thread(SimulationThread);
}

void Pause() {
  {
    std::unique_lock<std::mutex> lock(gControlMutex);
    if (gRunState.load() == RunRunning) {
      gRunState = RunPaused;
      gControlChanged.notify_all();
      if (!OnRunThread())
        gControlChanged.wait(lock, [] {
          return gHeldWorkers == gWorkers || !gRunActive || gStopRequested;
        });
      // Held (or never started): the arrays are still, and stay so while
      // the lock is kept. The frames are written exclusively, as by any
      // writer besides the run: a reader on another thread may be drawing.
      std::unique_lock<std::shared_mutex> model(gModelLock);
      BuildFrames();
    }
  }
  // The run is held: every step it did is drawn before the refresh.
  CallHook(gHooks.livePlotDrain);
  CallHook(gHooks.updateRunMenu);
  CallHook(gHooks.refreshPicture);
}

void Resume() {
  {
    std::lock_guard<std::mutex> lock(gControlMutex);
    if (gRunState.load() == RunPaused) {
      gRunState = RunRunning;
      gControlChanged.notify_all();
    }
  }
  CallHook(gHooks.updateRunMenu);
}

void Stop() {
  int fromRunThread;
  {
    std::unique_lock<std::mutex> lock(gControlMutex);
    const int32_t state = gRunState.load();
    if (state != RunRunning && state != RunPaused) return;
    gStopRequested = true;
    gRunState = RunIdle;
    gSimDone = 1;
    gControlChanged.notify_all();
    // The step in progress completes first; then the run ends. From a hook
    // on the run thread itself the run ends at its next safe point, and the
    // thread cannot join itself (nor read its handle, which Run may still be
    // storing).
    fromRunThread = OnRunThread();
    if (!fromRunThread) gControlChanged.wait(lock, [] { return !gRunActive; });
  }
  if (!fromRunThread) WaitForRunThread();  // its steps are drawn as it ends
  else CallHook(gHooks.livePlotDrain);
  CallHook(gHooks.updateRunMenu);
  CallHook(gHooks.refreshPicture);
}

void WaitForRunThread() {
  if (gWorkerThread.joinable() && gWorkerThread.get_id() != std::this_thread::get_id())
    gWorkerThread.join();
}
