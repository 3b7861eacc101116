#include "model/pendingclear.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "model/parallel.h"

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <emmintrin.h>
#define TARNEK_STREAMING_CLEAR 1
#endif

namespace {

enum class LeftState { None, Pending, Clearing };

constexpr int kMaxLeftBlocks = 8;
constexpr size_t kPieceBytes = size_t{1} << 19;  // rows of about 512 KB over all blocks a piece

struct Left {
  std::mutex mutex;
  std::condition_variable finished;  // the state became None
  LeftState state = LeftState::None;
  RowsLeft blocks[kMaxLeftBlocks];
  int count = 0;
  size_t rows = 0;  // rows of every block
  size_t rowsPerPiece = 1;
  size_t pieces = 0;
  // While clearing: piece k cleared (1); written by whoever clears it.
  std::unique_ptr<std::atomic<unsigned char>[]> cleared;
  size_t front = 0;  // pieces below it are known clear (the time loop's view)
};
Left gLeft;

// Rows below this one are clear as the time loop last saw. Written only by
// a preparation (no run going) and by the time loop's thread.
int gRowsClear = INT_MAX;
// A time step has run since the rows were last cleared: only then do they
// hold anything to clear (a set prepared twice without a run has none).
std::atomic<bool> gRowsWritten{false};

size_t FirstRow(size_t k) { return std::min(kFirstRowLeft + k * gLeft.rowsPerPiece, gLeft.rows); }

// Zeros over n bytes the last run wrote and nothing reads before the time
// loop writes them again: streaming stores, which do not fetch the old
// lines first (half the memory traffic of memset on a set larger than the
// caches). The sanitizer builds keep memset, which they see.
void ClearBytes(char* p, size_t n) {
#ifdef TARNEK_STREAMING_CLEAR
  const size_t head = std::min(n, (16 - reinterpret_cast<uintptr_t>(p) % 16) % 16);
  std::memset(p, 0, head);
  p += head;
  n -= head;
  const __m128i zero = _mm_setzero_si128();
  for (; n >= 16; n -= 16, p += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(p), zero);
  std::memset(p, 0, n);
#else
  std::memset(p, 0, n);
#endif
}

// Holding the lock in state Pending: starts clearing, every piece not yet
// cleared.
void StartClearing() {
  gLeft.state = LeftState::Clearing;
  gLeft.cleared = std::make_unique<std::atomic<unsigned char>[]>(gLeft.pieces);
  gLeft.front = 0;
}

void EndClearing() {
  gLeft.state = LeftState::None;
  gLeft.finished.notify_all();
}

// Holding the lock in state Pending: every piece cleared on this thread
// and the helpers, the lock let go meanwhile.
void ClearAllHere(std::unique_lock<std::mutex>& lock) {
  StartClearing();
  const size_t pieces = gLeft.pieces;
  lock.unlock();
  ParallelFor(pieces, 4, [](size_t first, size_t end) {
    for (size_t k = first; k < end; ++k) ClearPiece(k);
  });
  lock.lock();
  EndClearing();
}

}  // namespace

void LeaveRowsToClear(const RowsLeft* blocks, int count, size_t rows) {
  std::unique_lock<std::mutex> lock(gLeft.mutex);
  gLeft.finished.wait(lock, [] { return gLeft.state != LeftState::Clearing; });
  gLeft.count = std::clamp(count, 0, kMaxLeftBlocks);
  std::copy(blocks, blocks + gLeft.count, gLeft.blocks);
  gLeft.rows = rows;
  size_t rowBytes = 0;
  for (int b = 0; b < gLeft.count; ++b) rowBytes += gLeft.blocks[b].rowBytes;
  gLeft.rowsPerPiece = std::max<size_t>(1, kPieceBytes / std::max<size_t>(rowBytes, 1));
  const size_t left = rows > static_cast<size_t>(kFirstRowLeft) ? rows - kFirstRowLeft : 0;
  gLeft.pieces = gLeft.count > 0 ? (left + gLeft.rowsPerPiece - 1) / gLeft.rowsPerPiece : 0;
  gLeft.cleared.reset();
  const bool written = gRowsWritten.exchange(false, std::memory_order_relaxed);
  gLeft.state = gLeft.pieces > 0 && (written || gLeft.state == LeftState::Pending) ? LeftState::Pending
                                                                                   : LeftState::None;
  gRowsClear = gLeft.state == LeftState::Pending ? kFirstRowLeft : INT_MAX;
}

void ForgetRowsToClear() {
  std::unique_lock<std::mutex> lock(gLeft.mutex);
  gLeft.finished.wait(lock, [] { return gLeft.state != LeftState::Clearing; });
  gLeft.state = LeftState::None;
  gLeft.count = 0;
  gLeft.pieces = 0;
  gLeft.cleared.reset();
  gRowsClear = INT_MAX;
  gRowsWritten.store(false, std::memory_order_relaxed);
}

size_t TakeRowsToClear() {
  std::lock_guard<std::mutex> lock(gLeft.mutex);
  if (gLeft.state != LeftState::Pending) return 0;
  StartClearing();
  return gLeft.pieces;
}

double PieceToClearPlace(size_t k) {
  return gLeft.rows > 0 ? static_cast<double>(FirstRow(k)) / static_cast<double>(gLeft.rows) : 0.0;
}

void ClearPiece(size_t k) {
  const size_t first = FirstRow(k), end = FirstRow(k + 1);
  for (int b = 0; b < gLeft.count; ++b) {
    const RowsLeft& block = gLeft.blocks[b];
    ClearBytes(block.data + first * block.rowBytes, (end - first) * block.rowBytes);
  }
#ifdef TARNEK_STREAMING_CLEAR
  _mm_sfence();  // the streaming stores are seen before the piece counts as clear
#endif
  gLeft.cleared[k].store(1, std::memory_order_release);
}

void FinishRowsToClear() {
  std::lock_guard<std::mutex> lock(gLeft.mutex);
  EndClearing();
}

void AwaitClearedRows(int j) {
  gRowsWritten.store(true, std::memory_order_relaxed);
  if (j < gRowsClear) return;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(gLeft.mutex);
      if (gLeft.state == LeftState::Pending) ClearAllHere(lock);  // no run clears them
      if (gLeft.state == LeftState::None) {
        gRowsClear = INT_MAX;
        return;
      }
      while (gLeft.front < gLeft.pieces && gLeft.cleared[gLeft.front].load(std::memory_order_acquire))
        ++gLeft.front;
      gRowsClear = gLeft.front < gLeft.pieces ? static_cast<int>(FirstRow(gLeft.front)) : INT_MAX;
      if (j < gRowsClear) return;
    }
    std::this_thread::yield();
  }
}

void AwaitClearedModelArrays() {
  std::unique_lock<std::mutex> lock(gLeft.mutex);
  if (gLeft.state == LeftState::Pending) ClearAllHere(lock);
  gLeft.finished.wait(lock, [] { return gLeft.state == LeftState::None; });
}
