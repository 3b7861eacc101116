#include "display/livequeue.h"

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

constexpr int kMaxSteps = 64;                  // steps the queue holds at most
constexpr size_t kQueueBytes = size_t{8} << 20;  // fewer steps for large grids
constexpr int kMinSteps = 2;

struct QueuedStep {
  LivePlotStepData data;
  std::unique_ptr<double[]> topo;
};

// The queue: steps queued .. drawn - 1 wait in slots[step % length]. The
// simulation thread fills the slot at `queued` outside the lock, then
// counts it; the drawer draws the slot at `drawn` outside the lock, then
// counts it. Both counts change under `lock`, so no wake-up is lost.
struct Drawer {
  std::mutex lock;
  std::condition_variable stepQueued;  // the drawer waits: a step, or the end
  std::condition_variable stepDrawn;   // the queue waits for room; drains wait
  std::unique_ptr<QueuedStep[]> slots;
  int length = 0;
  size_t nodes = 0;
  unsigned long long queued = 0, drawn = 0;
  bool ending = false;
  bool active = false;  // a drawer thread runs (written by the simulation thread under lock)
  std::thread thread;
};
Drawer gDrawer;

void DrawQueuedSteps() {
  Drawer& d = gDrawer;
  std::unique_lock<std::mutex> lock(d.lock);
  for (;;) {
    d.stepQueued.wait(lock, [&] { return d.queued != d.drawn || d.ending; });
    if (d.queued == d.drawn) return;
    const QueuedStep& step = d.slots[static_cast<size_t>(d.drawn % static_cast<unsigned>(d.length))];
    lock.unlock();
    DrawLivePlotStep(step.data);
    lock.lock();
    ++d.drawn;
    d.stepDrawn.notify_all();
  }
}

// The slots for a grid of nodes nodes; fewer on a large grid, none without
// memory.
int AllocateSlots(size_t nodes) {
  const size_t bytes = nodes * sizeof(double);
  size_t length = bytes > 0 ? kQueueBytes / bytes : kMaxSteps;
  if (length > kMaxSteps) length = kMaxSteps;
  if (length < kMinSteps) length = kMinSteps;
  std::unique_ptr<QueuedStep[]> slots(new (std::nothrow) QueuedStep[length]);
  if (!slots) return 0;
  for (size_t i = 0; i < length; ++i) {
    slots[i].topo.reset(new (std::nothrow) double[nodes]);
    if (!slots[i].topo) return 0;
  }
  gDrawer.slots = std::move(slots);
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
  if (length == 0) {
    d.slots.reset();
    return;
  }
  std::lock_guard<std::mutex> lock(d.lock);
  d.length = length;
  d.queued = d.drawn = 0;
  d.ending = false;
  try {
    d.thread = std::thread(DrawQueuedSteps);
  } catch (...) {  // no thread to be had: the steps are drawn here
    d.slots.reset();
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
    d.stepDrawn.wait(lock, [&] { return d.queued - d.drawn < length; });
    RecordQueueWait(std::chrono::steady_clock::now() - start);
  }
  QueuedStep& step = d.slots[static_cast<size_t>(d.queued % length)];
  lock.unlock();
  std::memcpy(step.topo.get(), gTopo, d.nodes * sizeof(double));
  step.data = LivePlotStepData{step.topo.get(), gSeaLevel, previousSeaLevel, gTimePassed, gShoreNode,
                               previousShoreNode};
  lock.lock();
  ++d.queued;
  lock.unlock();
  d.stepQueued.notify_one();
}

void DrainLivePlot() {
  Drawer& d = gDrawer;
  std::unique_lock<std::mutex> lock(d.lock);
  d.stepDrawn.wait(lock, [&] { return d.queued == d.drawn; });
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
}

int LivePlotStepsQueued() {
  std::lock_guard<std::mutex> lock(gDrawer.lock);
  return static_cast<int>(gDrawer.queued - gDrawer.drawn);
}

int LivePlotQueueLength() {
  std::lock_guard<std::mutex> lock(gDrawer.lock);
  return gDrawer.length;
}
