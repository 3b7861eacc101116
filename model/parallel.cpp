#include "model/parallel.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
std::atomic<unsigned> gThreadLimit{0};

// The cores this process may run on (taskset, a batch system's cpuset),
// which may be fewer than the machine has.
unsigned CoresAllowed() {
  unsigned n = std::thread::hardware_concurrency();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    if (allowed > 0 && (n == 0 || static_cast<unsigned>(allowed) < n)) n = static_cast<unsigned>(allowed);
  }
  return n;
}

// Helper threads kept from one pass to the next, so that a pass does not
// pay for starting threads. One pass at a time uses them; they wait for
// the next job between passes and live as long as the process.
class HelperPool {
 public:
  // Parts 0 .. parts - 1 of work on the caller and the helpers, each part
  // taken by whoever is free; 0 (nothing run) when another pass holds the
  // helpers.
  int Run(unsigned parts, const std::function<void(unsigned)>& work) {
    unsigned helpers = parts - 1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (busy_) return 0;
      busy_ = true;
      try {
        while (threads_.size() < helpers) threads_.emplace_back([this] { Serve(); });
      } catch (...) {  // no more threads to be had: those there are do the work
      }
      work_ = &work;
      parts_ = parts;
      next_ = 0;
      ++job_;
    }
    // A small job wakes only as many helpers as it has parts for, so that
    // the rest do not queue for the lock; a helper not waiting now finds
    // the job when it next looks.
    if (helpers >= threads_.size() / 2)
      wake_.notify_all();
    else
      for (unsigned h = 0; h < helpers; ++h) wake_.notify_one();
    TakeParts(work, parts);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
    busy_ = false;
    return 1;
  }

 private:
  void TakeParts(const std::function<void(unsigned)>& work, unsigned parts) {
    for (unsigned part = next_++; part < parts; part = next_++) work(part);
  }

  void Serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return job_ != seen; });
      seen = job_;
      if (work_ == nullptr) continue;  // woke after that job ended
      const std::function<void(unsigned)>* work = work_;
      const unsigned parts = parts_;
      ++running_;
      lock.unlock();
      TakeParts(*work, parts);
      lock.lock();
      if (--running_ == 0) finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* work_ = nullptr;  // the job, null between jobs
  unsigned parts_ = 0;
  std::atomic<unsigned> next_{0};  // the next part to take
  unsigned running_ = 0;           // helpers inside the job
  uint64_t job_ = 0;
  bool busy_ = false;
};

// The pool of this process. A child of fork() has none of its parent's
// threads (and maybe a lock held by one of them), so it starts its own.
HelperPool& Pool() {
  static std::atomic<HelperPool*> pool{nullptr};
  static std::atomic<pid_t> owner{0};
  const pid_t self = getpid();
  HelperPool* p = pool.load();
  if (p == nullptr || owner.load() != self) {
    static std::mutex creating;
    std::lock_guard<std::mutex> lock(creating);
    p = pool.load();
    if (p == nullptr || owner.load() != self) {
      p = new HelperPool;  // never freed: its threads wait until the process ends
      pool = p;
      owner = self;
    }
  }
  return *p;
}

// Without the pool (another pass holds it): threads of their own.
void RunOnNewThreads(unsigned parts, const std::function<void(unsigned)>& work) {
  std::atomic<unsigned> next{0};
  auto take = [&] {
    for (unsigned part = next++; part < parts; part = next++) work(part);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(parts - 1);
  for (unsigned t = 1; t < parts; ++t) {
    try {
      helpers.emplace_back(take);
    } catch (...) {  // no thread to be had: the caller does the rest
      break;
    }
  }
  take();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

unsigned WorkerThreads() {
  static const unsigned cores = CoresAllowed();
  unsigned n = cores;
  const unsigned limit = gThreadLimit.load();
  if (limit > 0 && n > limit) n = limit;
  return n < 1 ? 1 : n;
}

void SetWorkerThreadLimit(unsigned threads) { gThreadLimit = threads; }

void RunParts(unsigned parts, const std::function<void(unsigned part)>& work) {
  if (parts == 0) return;
  if (parts == 1) {
    work(0);
    return;
  }
  if (!Pool().Run(parts, work)) RunOnNewThreads(parts, work);
}

void ParallelFor(size_t count, size_t minPerThread,
                 const std::function<void(size_t, size_t)>& work) {
  if (count == 0) return;
  size_t threads = WorkerThreads();
  if (minPerThread < 1) minPerThread = 1;
  if (threads > count / minPerThread) threads = count / minPerThread;
  if (threads <= 1) {
    work(0, count);
    return;
  }
  RunParts(static_cast<unsigned>(threads), [&](unsigned part) {
    work(count * part / threads, count * (part + 1) / threads);
  });
}
