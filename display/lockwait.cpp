#include "display/lockwait.h"

#include <atomic>
#include <chrono>

#include "display/colours.h"

namespace {

std::atomic<long long> gWaits{0};
std::atomic<long long> gLongestMicros{0};
std::atomic<long long> gQueueWaits{0};
std::atomic<long long> gQueueLongestMicros{0};

void RecordWait(std::atomic<long long>& waits, std::atomic<long long>& longest, long long micros) {
  waits.fetch_add(1, std::memory_order_relaxed);
  long long before = longest.load(std::memory_order_relaxed);
  while (micros > before && !longest.compare_exchange_weak(before, micros)) {
  }
}

}  // namespace

// The window holds the lock for one band copy at a time, tens of
// microseconds: the step spins for it that long before it sleeps, since a
// thread put to sleep on a loaded machine may wait milliseconds to run again.
constexpr auto kSpin = std::chrono::microseconds(200);

std::unique_lock<std::mutex> LockPictureForStep() {
  std::unique_lock<std::mutex> lock(gPictureLock, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  const auto start = std::chrono::steady_clock::now();
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() - start > kSpin) {
      lock.lock();
      break;
    }
  }
  const long long micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
          .count();
  RecordWait(gWaits, gLongestMicros, micros);
  return lock;
}

void RecordQueueWait(std::chrono::steady_clock::duration wait) {
  RecordWait(gQueueWaits, gQueueLongestMicros,
             std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
}

PictureLockWaits TakePictureLockWaits() {
  return PictureLockWaits{gWaits.exchange(0), gLongestMicros.exchange(0), gQueueWaits.exchange(0),
                          gQueueLongestMicros.exchange(0)};
}
