// The live plot's waits. A live-plot step takes gPictureLock with
// LockPictureForStep, which records how long it waited when another thread
// held it (a paint or a render on the user-interface thread); the
// simulation thread records its waits for room in the live plot's queue
// (display/livequeue.h). The desktop program reports the figures after a run.
#pragma once
#include <chrono>
#include <mutex>

std::unique_lock<std::mutex> LockPictureForStep();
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
