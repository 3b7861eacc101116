// The simulation side's waits for gPictureLock. A live-plot step takes the
// lock with LockPictureForStep, which announces the wait while another
// thread holds it (a paint or a render on the user-interface thread; a
// render in progress then gives the lock up) and records how long it
// waited; the desktop program reports the figures after a run.
#pragma once
#include <mutex>

#include "model/steplock.h"

std::unique_lock<std::mutex> LockPictureForStep();
// 1 while a live-plot step waits for gPictureLock.
int PictureLockWanted();

using PictureLockWaits = LockWaits;
// The figures since the last call, then zero.
PictureLockWaits TakePictureLockWaits();
