#include "shell/timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "display/lockwait.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point gRunStart;
int gAwaitingPaint = 0;

int TimingEnabled() {
  static const int enabled = std::getenv("TARNEK_TIMING") != nullptr;
  return enabled;
}

}  // namespace

void NoteRunCommand() {
  if (!TimingEnabled()) return;
  gRunStart = Clock::now();
  gAwaitingPaint = 0;
}

// Debug builds always report the live plot's waits for the picture lock
// and the simulation thread's waits for room in the live plot's queue; a
// wait past a millisecond holds up the run.
void NoteRunRefreshed() {
  const PictureLockWaits waits = TakePictureLockWaits();
#ifdef NDEBUG
  const int report = TimingEnabled();
#else
  const int report = 1;
#endif
  if (report)
    std::fprintf(stderr,
                 "tarnek: picture lock: %lld waits of the live plot, longest %lld us; "
                 "live-plot queue full: %lld waits of the simulation thread, longest %lld us\n",
                 waits.count, waits.longestMicros, waits.queueCount, waits.queueLongestMicros);
  if (TimingEnabled()) gAwaitingPaint = 1;
}

void NotePictureShown() {
  if (!gAwaitingPaint) return;
  gAwaitingPaint = 0;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - gRunStart).count();
  std::fprintf(stderr, "tarnek: run to finished picture on screen: %.1f ms\n", ms);
}
