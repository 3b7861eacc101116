// The simulation side's taking of a lock that a reader on another thread
// may hold for a while (the renderer holds gPictureLock and gModelLock):
// while it waits it is announced, so that a render in progress gives the
// locks up, and how long it waited is recorded for the debug reports.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>

struct LockWaits {
  long long count;          // lock acquisitions that had to wait
  long long longestMicros;  // the longest of those waits
};

// The figures of one lock.
struct LockWaitRecord {
  std::atomic<int> waiting{0};  // threads announced waiting for it now
  std::atomic<long long> count{0};
  std::atomic<long long> longestMicros{0};
};

// The figures since the last call, then zero.
LockWaits TakeLockWaits(LockWaitRecord& record);
void NoteLockWait(LockWaitRecord& record, long long micros);

// Takes the lock of guard (a unique_lock or shared_lock made with
// std::defer_lock), trying for it up to spin before it sleeps: a thread
// put to sleep on a loaded machine may wait milliseconds to run again.
// 1 when it had to wait.
template <typename Guard>
int LockAfterSpin(Guard& guard, std::chrono::microseconds spin) {
  if (guard.try_lock()) return 0;
  const auto start = std::chrono::steady_clock::now();
  while (!guard.try_lock()) {
    if (std::chrono::steady_clock::now() - start > spin) {
      guard.lock();
      break;
    }
  }
  return 1;
}

// The lock of mutex through a Guard (std::unique_lock or std::shared_lock)
// for the run: a render in progress gives the lock up within a
// millisecond, so the taker spins that long, announced in record while it
// waits.
template <typename Guard, typename Mutex>
Guard TakeLockForStep(Mutex& mutex, LockWaitRecord& record) {
  Guard guard(mutex, std::defer_lock);
  if (guard.try_lock()) return guard;
  record.waiting.fetch_add(1);
  const auto start = std::chrono::steady_clock::now();
  LockAfterSpin(guard, std::chrono::microseconds(1000));
  record.waiting.fetch_sub(1);
  NoteLockWait(record, std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count());
  return guard;
}

// 1 while a thread waits for the lock of record.
inline int LockWanted(const LockWaitRecord& record) {
  return record.waiting.load(std::memory_order_relaxed) > 0;
}

// gModelLock shared for the run's writes (a time step, the end-of-run time
// lines, a block of the property pass).
std::shared_lock<std::shared_mutex> LockModelForStep();
// 1 while a writer of the run waits for gModelLock.
int ModelLockWanted();
LockWaits TakeModelLockWaits();
