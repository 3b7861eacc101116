// The live plot's waits. A live-plot step (on the simulation thread or the
// drawer, display/livequeue.h) takes gPictureLock with LockPictureForStep,
// which announces the wait while another thread holds it (a paint or a
// render on the user-interface thread; a render in progress then gives the
// lock up) and records how long it waited; the simulation thread records
// its waits for room in the live plot's queue. The desktop program reports
// the figures after a run.
#pragma once
#include <chrono>
#include <mutex>

#include "model/steplock.h"

std::unique_lock<std::mutex> LockPictureForStep();
// 1 while a live-plot step waits for gPictureLock.
int PictureLockWanted();
// A wait of the simulation thread for the live plot's queue to have room.
void RecordQueueWait(std::chrono::steady_clock::duration wait);

struct PictureLockWaits {
  long long count;          // lock acquisitions that had to wait
  long long longestMicros;  // the longest of those waits
  long long queueCount;     // steps that waited for room in the queue
  long long queueLongestMicros;
};
// The figures since the last call, then zero.
PictureLockWaits TakePictureLockWaits();
