#include "display/lockwait.h"

#include "display/colours.h"

namespace {

LockWaitRecord gPictureWaits;
LockWaitRecord gQueueWaits;

}  // namespace

// The window holds the lock for one band copy at a time, tens of
// microseconds, and a render gives it up within a millisecond.
std::unique_lock<std::mutex> LockPictureForStep() {
  return TakeLockForStep<std::unique_lock<std::mutex>>(gPictureLock, gPictureWaits);
}

int PictureLockWanted() { return LockWanted(gPictureWaits); }

void RecordQueueWait(std::chrono::steady_clock::duration wait) {
  NoteLockWait(gQueueWaits, std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
}

PictureLockWaits TakePictureLockWaits() {
  const LockWaits picture = TakeLockWaits(gPictureWaits), queue = TakeLockWaits(gQueueWaits);
  return PictureLockWaits{picture.count, picture.longestMicros, queue.count, queue.longestMicros};
}
