/*
 * Records how often and how long the run waited for gModelLock, adding to the figures at each
 * contended acquisition and zeroing them when they are read.
 */
#include "model/steplock.h"

#include "model/state.h"

namespace {

LockWaitRecord gModelWaits;

}  // namespace

LockWaits TakeLockWaits(LockWaitRecord& record) {
  return LockWaits{record.count.exchange(0), record.longestMicros.exchange(0)};
}

void NoteLockWait(LockWaitRecord& record, long long micros) {
  record.count.fetch_add(1, std::memory_order_relaxed);
  long long longest = record.longestMicros.load(std::memory_order_relaxed);
  // A failed exchange reloads longest, so a wait of 300 stops trying once another thread has
  // stored 500.
  while (micros > longest && !record.longestMicros.compare_exchange_weak(longest, micros)) {
  }
}

std::shared_lock<std::shared_mutex> LockModelForStep() {
  return TakeLockForStep<std::shared_lock<std::shared_mutex>>(gModelLock, gModelWaits);
}

int ModelLockWanted() { return LockWanted(gModelWaits); }

LockWaits TakeModelLockWaits() { return TakeLockWaits(gModelWaits); }
