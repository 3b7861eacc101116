#include "model/parallel.h"

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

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

}  // namespace

unsigned WorkerThreads() {
  static const unsigned cores = CoresAllowed();
  unsigned n = cores;
  const unsigned limit = gThreadLimit.load();
  if (limit > 0 && n > limit) n = limit;
  return n < 1 ? 1 : n;
}

void SetWorkerThreadLimit(unsigned threads) { gThreadLimit = threads; }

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
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  size_t done = 0;  // parts [0, done) are handed out
  for (size_t t = 1; t < threads; ++t) {
    const size_t first = count * (t - 1) / threads, end = count * t / threads;
    try {
      helpers.emplace_back([&work, first, end] { work(first, end); });
    } catch (...) {  // no thread to be had: the caller does the rest
      break;
    }
    done = end;
  }
  work(done, count);
  for (std::thread& helper : helpers) helper.join();
}
