#include "display/livequeue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "display/liveplot.h"
#include "display/lockwait.h"
#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

namespace {

// Steps the queue holds at most: enough for the run to go on through the
// drawer's slow first steps (a new thread's first text, tens of
// milliseconds), for which it then makes up. Fewer steps for large grids.
constexpr int kMaxSteps = 1024;
constexpr size_t kQueueBytes = size_t{16} << 20;
constexpr int kMinSteps = 2;

struct QueuedStep {
  LivePlotStepData data;
  double* topo;  // in Drawer::topo
};

// The queue: steps drawn .. queued - 1 wait in slots[step % length]. The
// simulation thread fills the slot at `queued` outside the lock, then
// counts it; the drawer draws the slot at `drawn` outside the lock, then
// counts it. Both counts change under `lock`, so no wake-up is lost.
struct Drawer {
  std::mutex lock;
  std::condition_variable stepQueued;  // the drawer waits: a step, or the end
  std::condition_variable stepDrawn;   // the queue waits for room; drains wait
  std::unique_ptr<QueuedStep[]> slots;
  std::unique_ptr<double[]> topo;  // every slot's topography, one block
  int length = 0;
  size_t nodes = 0;
  std::atomic<unsigned long long> queued{0};  // read without the lock only to spin
  unsigned long long drawn = 0;
  int roomWaiters = 0, drainWaiters = 0;
  bool ending = false;
  bool active = false;  // a drawer thread runs (written by the simulation thread under lock)
  std::thread thread;
};
Drawer gDrawer;

// A full queue waits until 8 steps are drawn (or an eighth of a short
// queue), so that a drawer slower than the run wakes the run once per
// eight steps, not after every step.
unsigned long long Room(const Drawer& d) {
  int free = d.length / 8 > 1 ? d.length / 8 : 1;
  if (free > 8) free = 8;
  return static_cast<unsigned>(d.length - free);
}

// The drawer that has drawn every step spins this long for the next before
// it sleeps: a step takes tens of microseconds, and so would waking it.
constexpr auto kSpin = std::chrono::microseconds(40);

void SpinForStep(const Drawer& d, unsigned long long drawn) {
  const auto start = std::chrono::steady_clock::now();
  while (d.queued.load(std::memory_order_relaxed) == drawn &&
         std::chrono::steady_clock::now() - start < kSpin) {
  }
}

void DrawQueuedSteps() {
  Drawer& d = gDrawer;
  std::unique_lock<std::mutex> lock(d.lock);
  for (;;) {
    if (d.queued == d.drawn && !d.ending) {
      lock.unlock();
      SpinForStep(d, d.drawn);  // drawn changes on this thread alone
      lock.lock();
    }
    d.stepQueued.wait(lock, [&] { return d.queued != d.drawn || d.ending; });
    if (d.queued == d.drawn) return;
    const QueuedStep& step = d.slots[static_cast<size_t>(d.drawn % static_cast<unsigned>(d.length))];
    lock.unlock();
    DrawLivePlotStep(step.data);
    lock.lock();
    ++d.drawn;
    const bool wake = (d.roomWaiters > 0 && d.queued - d.drawn <= Room(d)) ||
                      (d.drainWaiters > 0 && d.queued == d.drawn);
    if (wake) d.stepDrawn.notify_all();
  }
}

// The slots for a grid of nodes nodes; fewer on a large grid, none without
// memory. The block is cleared here, before the run's time loop, so that
// the loop meets no first touch of its pages.
int AllocateSlots(size_t nodes) {
  const size_t bytes = nodes * sizeof(double);
  size_t length = bytes > 0 ? kQueueBytes / bytes : kMaxSteps;
  if (length > kMaxSteps) length = kMaxSteps;
  if (length < kMinSteps) length = kMinSteps;
  std::unique_ptr<QueuedStep[]> slots(new (std::nothrow) QueuedStep[length]);
  std::unique_ptr<double[]> topo(new (std::nothrow) double[length * nodes]());
  if (!slots || !topo) return 0;
  for (size_t i = 0; i < length; ++i) slots[i].topo = topo.get() + i * nodes;
  gDrawer.slots = std::move(slots);
  gDrawer.topo = std::move(topo);
  gDrawer.nodes = nodes;
  return static_cast<int>(length);
}

}  // namespace

void StartLivePlotDrawer() {
  EndLivePlotDrawer();  // one left over from a run that ended no other way
  LivePlotStart();
  if (!gArraysAllocated || !gTopo || gParams.nx < 1) return;
  Drawer& d = gDrawer;
  const int length = AllocateSlots(static_cast<size_t>(gParams.nx) + 1);
  if (length == 0) return;
  std::lock_guard<std::mutex> lock(d.lock);
  d.length = length;
  d.queued = d.drawn = 0;
  d.ending = false;
  try {
    d.thread = std::thread(DrawQueuedSteps);
  } catch (...) {  // no thread to be had: the steps are drawn here
    d.slots.reset();
    d.topo.reset();
    d.length = 0;
    return;
  }
  d.active = true;
}

void QueueLivePlotStep(double previousSeaLevel, int16_t previousShoreNode) {
  Drawer& d = gDrawer;
  std::unique_lock<std::mutex> lock(d.lock);
  if (!d.active) {
    lock.unlock();
    LivePlotStep(previousSeaLevel, previousShoreNode);
    return;
  }
  const unsigned long long length = static_cast<unsigned>(d.length);
  if (d.queued - d.drawn >= length) {
    const auto start = std::chrono::steady_clock::now();
    ++d.roomWaiters;
    d.stepDrawn.wait(lock, [&] { return d.queued - d.drawn <= Room(d); });
    --d.roomWaiters;
    RecordQueueWait(std::chrono::steady_clock::now() - start);
  }
  QueuedStep& step = d.slots[static_cast<size_t>(d.queued % length)];
  lock.unlock();
  std::memcpy(step.topo, gTopo, d.nodes * sizeof(double));
  step.data = LivePlotStepData{step.topo, gSeaLevel, previousSeaLevel, gTimePassed, gShoreNode,
                               previousShoreNode};
  lock.lock();
  ++d.queued;
  lock.unlock();
  d.stepQueued.notify_one();
}

void DrainLivePlot() {
  Drawer& d = gDrawer;
  std::unique_lock<std::mutex> lock(d.lock);
  ++d.drainWaiters;
  d.stepDrawn.wait(lock, [&] { return d.queued == d.drawn; });
  --d.drainWaiters;
}

void EndLivePlotDrawer() {
  Drawer& d = gDrawer;
  {
    std::lock_guard<std::mutex> lock(d.lock);
    if (!d.active) return;
    d.ending = true;
  }
  d.stepQueued.notify_one();
  d.thread.join();  // the drawer draws what is queued before it ends
  std::lock_guard<std::mutex> lock(d.lock);
  d.active = false;
  d.ending = false;
  d.length = 0;
  d.slots.reset();
  d.topo.reset();
}

void UseQueuedLivePlot(RunHooks& hooks, void (*step)(double, int16_t)) {
  hooks.livePlotStart = StartLivePlotDrawer;
  hooks.livePlotStep = step;
  hooks.livePlotDrain = DrainLivePlot;
  hooks.livePlotEnd = EndLivePlotDrawer;
}

int LivePlotStepsQueued() {
  std::lock_guard<std::mutex> lock(gDrawer.lock);
  return static_cast<int>(gDrawer.queued - gDrawer.drawn);
}

int LivePlotQueueLength() {
  std::lock_guard<std::mutex> lock(gDrawer.lock);
  return gDrawer.length;
}
