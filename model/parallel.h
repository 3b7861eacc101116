// Large uniform passes over memory (clearing the model arrays, building the
// time lines, formatting rows) shared out among the machine's cores.
#pragma once
#include <cstddef>
#include <functional>

// Cores to share such work among: the hardware's count, at least 1, and at
// most the limit when one is set.
unsigned WorkerThreads();
// Sets that limit; 0, the default, means none. Ensemble workers, one per
// core already, run every pass on their own thread with 1.
void SetWorkerThreadLimit(unsigned threads);

// Calls work(part) for every part 0 .. parts - 1, each once, on the caller
// and helper threads kept between passes (up to parts threads in all; the
// caller alone for one part). Returns once every part is done. May be
// called from any thread; a call while another is running starts threads
// of its own instead.
void RunParts(unsigned parts, const std::function<void(unsigned part)>& work);

// Calls work(first, end) for consecutive parts [first, end) that together
// cover [0, count), on up to WorkerThreads() threads (the caller's one of
// them) and no more threads than give each at least minPerThread items.
// Returns once every part is done.
void ParallelFor(size_t count, size_t minPerThread,
                 const std::function<void(size_t first, size_t end)>& work);
