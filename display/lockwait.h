// The simulation thread's waits for gPictureLock. A live-plot step takes
// the lock with LockPictureForStep, which records how long it waited when
// another thread held it (a paint or a render on the user-interface
// thread); the desktop program reports the figures after a run.
#pragma once
#include <mutex>

std::unique_lock<std::mutex> LockPictureForStep();

struct PictureLockWaits {
  long long count;          // lock acquisitions that had to wait
  long long longestMicros;  // the longest of those waits
};
// The figures since the last call, then zero.
PictureLockWaits TakePictureLockWaits();
