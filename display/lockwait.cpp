#include "display/lockwait.h"

#include <atomic>
#include <chrono>

#include "display/colours.h"

namespace {

std::atomic<long long> gWaits{0};
std::atomic<long long> gLongestMicros{0};

}  // namespace

std::unique_lock<std::mutex> LockPictureForStep() {
  std::unique_lock<std::mutex> lock(gPictureLock, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  const auto start = std::chrono::steady_clock::now();
  lock.lock();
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
