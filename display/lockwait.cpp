#include "display/lockwait.h"

#include "display/colours.h"

namespace {

LockWaitRecord gPictureWaits;

}  // namespace

// The window holds the lock for one band copy at a time, tens of
// microseconds, and a render gives it up within a millisecond.
std::unique_lock<std::mutex> LockPictureForStep() {
  return TakeLockForStep<std::unique_lock<std::mutex>>(gPictureLock, gPictureWaits);
}

int PictureLockWanted() { return LockWanted(gPictureWaits); }

PictureLockWaits TakePictureLockWaits() { return TakeLockWaits(gPictureWaits); }
