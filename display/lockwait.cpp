#include "display/lockwait.h"

#include <atomic>
#include <chrono>

#include "display/colours.h"

namespace {

std::atomic<long long> gWaits{0};
std::atomic<long long> gLongestMicros{0};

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
  gWaits.fetch_add(1, std::memory_order_relaxed);
  long long longest = gLongestMicros.load(std::memory_order_relaxed);
  while (micros > longest && !gLongestMicros.compare_exchange_weak(longest, micros)) {
  }
  return lock;
}

PictureLockWaits TakePictureLockWaits() {
  return PictureLockWaits{gWaits.exchange(0), gLongestMicros.exchange(0)};
}
