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

constexpr int kMaxLeftBlocks = 8;
constexpr size_t kPieceBytes = size_t{1} << 19;  // rows of about 512 KB over all blocks a piece

// What is left. The layout (blocks, rows, pieces, the flags) is set by a
// preparation, when no piece is being cleared, and only read meanwhile.
struct Left {
  RowsLeft blocks[kMaxLeftBlocks];
  int count = 0;
  size_t rows = 0;  // rows of every block
  size_t rowsPerPiece = 1;
  size_t pieces = 0;
  std::unique_ptr<std::atomic<unsigned char>[]> cleared;  // piece k cleared (1)
  std::atomic<size_t> next{0};  // pieces below it are taken
  std::atomic<size_t> done{0};  // pieces cleared
  std::atomic<bool> left{false};  // some piece is not cleared yet
  std::mutex mutex;                   // with finished: the end of the clearing
  std::condition_variable finished;  // left became false
  size_t front = 0;  // the time loop's view: pieces below it are clear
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

void ClearPieceAt(size_t k) {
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

// Before the layout changes: every piece taken is cleared (a taker never
// waits for anything, so this ends).
void AwaitTakenPieces() {
  while (gLeft.left.load() && gLeft.done.load() < std::min(gLeft.next.load(), gLeft.pieces))
    std::this_thread::yield();
}

}  // namespace

void LeaveRowsToClear(const RowsLeft* blocks, int count, size_t rows) {
  AwaitTakenPieces();
  const bool stillLeft = gLeft.left.load();
  const bool written = gRowsWritten.exchange(false, std::memory_order_relaxed);
  gLeft.count = std::clamp(count, 0, kMaxLeftBlocks);
  std::copy(blocks, blocks + gLeft.count, gLeft.blocks);
  gLeft.rows = rows;
  size_t rowBytes = 0;
  for (int b = 0; b < gLeft.count; ++b) rowBytes += gLeft.blocks[b].rowBytes;
  gLeft.rowsPerPiece = std::max<size_t>(1, kPieceBytes / std::max<size_t>(rowBytes, 1));
  const size_t rowsLeft = rows > static_cast<size_t>(kFirstRowLeft) ? rows - kFirstRowLeft : 0;
  gLeft.pieces = gLeft.count > 0 ? (rowsLeft + gLeft.rowsPerPiece - 1) / gLeft.rowsPerPiece : 0;
  const bool left = gLeft.pieces > 0 && (written || stillLeft);
  gLeft.cleared = left ? std::make_unique<std::atomic<unsigned char>[]>(gLeft.pieces) : nullptr;
  gLeft.next = 0;
  gLeft.done = 0;
  gLeft.front = 0;
  gLeft.left = left;
  gRowsClear = left ? kFirstRowLeft : INT_MAX;
}

void ForgetRowsToClear() {
  AwaitTakenPieces();
  {
    std::lock_guard<std::mutex> lock(gLeft.mutex);
    gLeft.left = false;
    gLeft.finished.notify_all();
  }
  gLeft.pieces = 0;
  gLeft.cleared.reset();
  gRowsClear = INT_MAX;
  gRowsWritten.store(false, std::memory_order_relaxed);
}

size_t RowPiecesLeft() { return gLeft.left.load() ? gLeft.pieces : 0; }

double PieceToClearPlace(size_t k) {
  return gLeft.rows > 0 ? static_cast<double>(FirstRow(k)) / static_cast<double>(gLeft.rows) : 0.0;
}

int ClearNextPiece() {
  if (!gLeft.left.load()) return 0;
  const size_t k = gLeft.next.fetch_add(1);
  if (k >= gLeft.pieces) return 0;
  ClearPieceAt(k);
  if (gLeft.done.fetch_add(1) + 1 == gLeft.pieces) {
    std::lock_guard<std::mutex> lock(gLeft.mutex);
    gLeft.left = false;
    gLeft.finished.notify_all();
  }
  return 1;
}

void AwaitClearedRows(int j) {
  gRowsWritten.store(true, std::memory_order_relaxed);
  if (j < gRowsClear) return;
  for (;;) {
    if (!gLeft.left.load()) {
      gRowsClear = INT_MAX;
      return;
    }
    while (gLeft.front < gLeft.pieces && gLeft.cleared[gLeft.front].load(std::memory_order_acquire))
      ++gLeft.front;
    gRowsClear = gLeft.front < gLeft.pieces ? static_cast<int>(FirstRow(gLeft.front)) : INT_MAX;
    if (j < gRowsClear) return;
    // Rather than wait, clear the next piece no one has taken (the helpers
    // may not have started yet); when all are taken, their takers finish.
    if (!ClearNextPiece()) std::this_thread::yield();
  }
}

void AwaitClearedModelArrays() {
  if (!gLeft.left.load()) return;
  // No one has started: every core takes pieces; else this thread helps.
  if (gLeft.next.load() == 0)
    RunParts(WorkerThreads(), [](unsigned) {
      while (ClearNextPiece()) {
      }
    });
  else
    while (ClearNextPiece()) {
    }
  std::unique_lock<std::mutex> lock(gLeft.mutex);
  gLeft.finished.wait(lock, [] { return !gLeft.left.load(); });
}
