// The model arrays: allocation and release as one set, run preparation and
// the out-of-memory report.
//
// Memory layout: every frame array is a table of F row references into one
// zero-filled block of F * N elements; gThGrSz indexes one block of the
// class vectors of all cells. About 89 bytes per cell in all (six double
// rows, one byte row and five classes).
//
// Large blocks are mapped straight from the system and read as zero until
// touched. A set is kept from one preparation to the next when the new run
// has the same size: its large blocks give their pages back (so a set that
// was prepared but never run costs nothing to clear) and the time lines are
// laid anew; on the Run command's road the run clears them instead, ahead
// of its time loop (model/pendingclear.h). At the start of a run every core
// helps to fault the pages in, so that neither the system's zeroing of
// fresh pages nor its page faults fall on the time loop, which runs on one
// thread.
#include "model/state.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/memory.h"
#include "model/parallel.h"
#include "model/parameters.h"
#include "model/pendingclear.h"
#include "model/runcontrol.h"
#include "model/curves.h"
#include "model/steprecord.h"
#include "model/timestep.h"
#include "platform/msgbox.h"

std::shared_mutex gModelLock;

double** gStratFrame = nullptr;
uint8_t** gFacies = nullptr;
double** gErosionThickness = nullptr;
ClassThicknesses gThGrSz;
double** gMedian = nullptr;
double** gSorting = nullptr;
double** gPoro = nullptr;
double** gPerm = nullptr;

double* begintopo = nullptr;
double* gTopo = nullptr;
double* gdH = nullptr;
double* gVel = nullptr;
double* gSedDetachAll = nullptr;
double** gSedDetach = nullptr;
double** gSedFlux = nullptr;

int gArraysAllocated = 0;
double gSeaLevel = 0.0;
int32_t gTimePassed = 0;

namespace {

// Dimensions of the set as allocated; FreeModelArrays uses these, not the
// parameters, which may have changed since.
size_t gRows = 0;     // F = nframes + 1
size_t gNodes = 0;    // N = nx + 2
size_t gClasses = 0;  // C = nGrSz

const char* gFailingItem = nullptr;  // test hook: the item whose allocation fails
double gRefused = 0;                 // bytes of the last refused allocation, for its report

// Zero-filled blocks. Large ones are mapped straight from the system (zero
// pages, no clearing pass) and offered huge pages, which makes touching
// gigabytes of cells much cheaper; small ones come from calloc. A header in
// front of the block records which, and the mapped length.
constexpr size_t kBlockHeader = 64;            // keeps the alignment of the block
constexpr size_t kMapThreshold = 1u << 22;     // bytes, 4 MB

void* Allocate(const char* item, size_t count, size_t size) {
  gRefused = static_cast<double>(count) * static_cast<double>(size);
  if (gFailingItem && std::strcmp(gFailingItem, item) == 0) return nullptr;
  if (count != 0 && size > (SIZE_MAX - kBlockHeader) / count) return nullptr;
  const size_t total = count * size + kBlockHeader;
  char* base;
  if (total >= kMapThreshold) {
    void* mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(mapped, total, MADV_HUGEPAGE);
#endif
    base = static_cast<char*>(mapped);
  } else {
    base = static_cast<char*>(std::calloc(1, total));
    if (!base) return nullptr;
  }
  std::memcpy(base, &total, sizeof total);
  gRefused = 0;
  return base + kBlockHeader;
}

void Release(void* block) {
  if (!block) return;
  char* base = static_cast<char*>(block) - kBlockHeader;
  size_t total;
  std::memcpy(&total, base, sizeof total);
  if (total >= kMapThreshold)
    munmap(base, total);
  else
    std::free(base);
}

// A table of `rows` references into one block of rows * width elements
// (row r at r * width); the block starts at row 0, nullptr if it failed.
template <typename T>
int AllocateTable(T**& table, size_t rows, size_t width, const char* tableItem, const char* blockItem) {
  table = static_cast<T**>(Allocate(tableItem, rows, sizeof(T*)));
  if (!table) {
    ReportOutOfMemory(tableItem);
    return 0;
  }
  T* block = static_cast<T*>(Allocate(blockItem, rows * width, sizeof(T)));
  if (!block) {
    ReportOutOfMemory(blockItem);
    return 0;
  }
  for (size_t r = 0; r < rows; ++r) table[r] = block + r * width;
  return 1;
}

template <typename T>
void FreeTable(T**& table) {
  if (!table) return;
  Release(table[0]);
  Release(table);
  table = nullptr;
}

// A frame array: F rows of N elements.
template <typename T>
int AllocateRows(T**& table, const char* tableItem, const char* rowItem) {
  return AllocateTable(table, gRows, gNodes, tableItem, rowItem);
}

// A node table: N rows of C doubles.
int AllocateClassTable(double**& table, const char* tableItem, const char* blockItem) {
  return AllocateTable(table, gNodes, gClasses, tableItem, blockItem);
}

// gThGrSz: the class vectors of all cells in one block.
int AllocateClassRows() {
  double* classes =
      static_cast<double*>(Allocate("gThGrSz", gRows * gNodes * gClasses, sizeof(double)));
  if (!classes) {
    ReportOutOfMemory("gThGrSz");
    return 0;
  }
  gThGrSz.block = classes;
  gThGrSz.rowStride = static_cast<ptrdiff_t>(gNodes * gClasses);
  gThGrSz.classes = static_cast<ptrdiff_t>(gClasses);
  return 1;
}

void FreeClassRows() {
  Release(gThGrSz.block);
  gThGrSz = ClassThicknesses{};
}

int AllocateNodes(double*& row, const char* item) {
  row = static_cast<double*>(Allocate(item, gNodes, sizeof(double)));
  if (!row) {
    ReportOutOfMemory(item);
    return 0;
  }
  return 1;
}

void FreeNodes(double*& row) {
  Release(row);
  row = nullptr;
}

// Bytes the whole set needs, headers of the allocator not counted.
double BytesNeeded() {
  const double rows = static_cast<double>(gRows), nodes = static_cast<double>(gNodes),
               classes = static_cast<double>(gClasses);
  const double perCell = 6 * sizeof(double) + sizeof(uint8_t) + classes * sizeof(double);
  const double tables = 7 * sizeof(void*);
  const double perNode = 5 * sizeof(double) + 2 * (sizeof(double*) + classes * sizeof(double));
  return rows * (nodes * perCell + tables) + nodes * perNode;
}

}  // namespace

void SetAllocationFailureForTest(const char* item) { gFailingItem = item; }

void ReportOutOfMemoryAdvice(const char* item, const char* advice) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "An error occurred while trying\nto allocate memory for:\n%s\n"
                "Free some RAM or buy more RAM.\nIt's inexpensive these days, you know!%s%s",
                item ? item : "", advice && *advice ? "\n\n" : "", advice ? advice : "");
  ShowMessageBox(gMainWindow, text, "Out of Memory", MbOk | MbIconStop);
}


void ReportOutOfMemory(const char* item) {
  char advice[400];
  char asked[32], whole[32];
  FormatBytes(gRefused, asked, sizeof asked);
  FormatBytes(BytesNeeded(), whole, sizeof whole);
  if (gRefused > 0)
    std::snprintf(advice, sizeof advice,
                  "%s were asked for (the whole model needs %s for %zu time lines of %zu nodes).\n"
                  "Reduce nx or the number of time lines (end time / dt).",
                  asked, whole, gRows, gNodes);
  else
    std::snprintf(advice, sizeof advice, "Reduce nx or the number of time lines (end time / dt).");
  gRefused = 0;
  ReportOutOfMemoryAdvice(item, advice);
}

namespace {

// Large blocks of the set (pointer, bytes), for the passes that clear or
// first touch them; the time-line block comes first.
struct Block {
  void* data;
  size_t bytes;
};

template <typename T>
Block RowsBlock(T** table) {
  return Block{table[0], gRows * gNodes * sizeof(T)};
}

int LargeBlocks(Block* blocks) {
  int n = 0;
  blocks[n++] = RowsBlock(gStratFrame);
  blocks[n++] = RowsBlock(gFacies);
  blocks[n++] = RowsBlock(gPerm);
  blocks[n++] = RowsBlock(gPoro);
  blocks[n++] = RowsBlock(gMedian);
  blocks[n++] = RowsBlock(gSorting);
  blocks[n++] = RowsBlock(gErosionThickness);
  blocks[n++] = Block{gThGrSz.block, gRows * gNodes * gClasses * sizeof(double)};
  return n;
}

constexpr int kMaxBlocks = 8;
constexpr size_t kChunk = size_t{1} << 21;  // bytes per piece of work: one huge page

size_t PageSize() {
  const long page = sysconf(_SC_PAGE_SIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

bool IsMapped(const void* block) {
  size_t total;
  std::memcpy(&total, static_cast<const char*>(block) - kBlockHeader, sizeof total);
  return total >= kMapThreshold;
}

enum class PageWork { Clear, Populate };

// Blocks that are not mapped on their own, cleared with memset in pieces
// of 256 KiB shared among the cores, at least 1 MiB a thread.
void ClearSmallBlocks(const Block* blocks, int count) {
  constexpr size_t kPiece = size_t{1} << 18;
  size_t pieces = 0;
  for (int b = 0; b < count; ++b) pieces += (blocks[b].bytes + kPiece - 1) / kPiece;
  ParallelFor(pieces, 4, [&](size_t from, size_t to) {
    size_t piece = 0;
    for (int b = 0; b < count && piece < to; ++b) {
      char* data = static_cast<char*>(blocks[b].data);
      for (size_t at = 0; at < blocks[b].bytes && piece < to; at += kPiece, ++piece)
        if (piece >= from) std::memset(data + at, 0, std::min(kPiece, blocks[b].bytes - at));
    }
  });
}

// Clear: the block reads as zero afterwards. Its whole huge-page pieces go
// back to the system, which gives zero pages again on the next touch; the
// rest (the pieces at the ends, one of them shared with the block's
// header) is cleared by hand. Populate: the block's pages are faulted in
// for writing, contents kept. The pieces of the large mapped blocks from
// `first` on are shared among the cores; small blocks are cleared with
// memset. Populating takes the pieces in the order of their place in their
// block, the first rows of every block first, each core taking the next
// one, so that the faulted-in front runs ahead of a time loop started
// meanwhile (which keepFree cores are left to).
void PageBlocks(int first, PageWork work, unsigned keepFree = 0) {
  Block blocks[kMaxBlocks];
  const int count = LargeBlocks(blocks);
  struct Piece {
    uintptr_t start, stop;
    double place;  // where in its block the piece starts, 0 .. 1
    int block;
  };
  std::vector<Piece> pieces;
  Block small[kMaxBlocks];
  int smallCount = 0;
  for (int b = first; b < count; ++b) {
    char* data = static_cast<char*>(blocks[b].data);
    if (!IsMapped(data)) {
      if (work == PageWork::Clear) small[smallCount++] = blocks[b];
      continue;
    }
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data), end = begin + blocks[b].bytes;
    const uintptr_t base = begin - begin % kChunk;
    for (uintptr_t at = base; at < end; at += kChunk) {
      const uintptr_t start = std::max(at, begin), stop = std::min(at + kChunk, end);
      pieces.push_back(Piece{start, stop, static_cast<double>(start - begin) / static_cast<double>(end - begin), b});
    }
  }
  ClearSmallBlocks(small, smallCount);
  if (work == PageWork::Clear) {
    ParallelFor(pieces.size(), 4, [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        char* p = reinterpret_cast<char*>(pieces[i].start);
        const size_t length = pieces[i].stop - pieces[i].start;
        if (length < kChunk || madvise(p, length, MADV_DONTNEED) != 0) std::memset(p, 0, length);
      }
    });
    return;
  }
  // A kept set's rows left to the run are cleared here, in the same order
  // (each such item clears the next piece no one has taken): their blocks
  // need no faulting in (the last run touched them).
  const size_t clearPieces = RowPiecesLeft();
  struct Work {
    double place;
    size_t index;
    bool clear;  // a piece of rows to clear, else pieces[index] to fault in
  };
  std::vector<Work> order;
  order.reserve(pieces.size() + clearPieces);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (clearPieces == 0 || pieces[i].block == 0) order.push_back(Work{pieces[i].place, i, false});
  for (size_t k = 0; k < clearPieces; ++k) order.push_back(Work{PieceToClearPlace(k), k, true});
  std::stable_sort(order.begin(), order.end(), [](const Work& a, const Work& b) { return a.place < b.place; });
  const unsigned cores = WorkerThreads() > keepFree ? WorkerThreads() - keepFree : 1;
  const size_t threads = std::min<size_t>(cores, order.size() / 4);
  std::atomic<size_t> next{0};
  RunParts(static_cast<unsigned>(std::max<size_t>(threads, 1)), [&](unsigned) {
    for (size_t i = next++; i < order.size(); i = next++) {
      if (order[i].clear) {
        ClearNextPiece();
        continue;
      }
#ifdef MADV_POPULATE_WRITE
      // Page-aligned start; an older system faults the pages later.
      const Piece& piece = pieces[order[i].index];
      const uintptr_t page = piece.start - piece.start % PageSize();
      madvise(reinterpret_cast<char*>(page), piece.stop - page, MADV_POPULATE_WRITE);
#endif
    }
  });
}

void ClearNodes(double* row) { std::memset(row, 0, gNodes * sizeof(double)); }
void ClearClassTable(double** table) { std::memset(table[0], 0, gNodes * gClasses * sizeof(double)); }

// On the run's road: the rows of the mapped blocks (all but the time lines)
// from kFirstRowLeft on are left to the run; their first rows and the small
// blocks are cleared here.
void LeaveLargeRows() {
  Block blocks[kMaxBlocks];
  const int count = LargeBlocks(blocks);
  Block small[kMaxBlocks];
  int smallCount = 0;
  RowsLeft left[kMaxBlocks];
  int leftCount = 0;
  for (int b = 1; b < count; ++b) {
    if (!IsMapped(blocks[b].data)) {
      small[smallCount++] = blocks[b];
      continue;
    }
    const size_t rowBytes = blocks[b].bytes / gRows;
    std::memset(blocks[b].data, 0, std::min<size_t>(kFirstRowLeft, gRows) * rowBytes);
    left[leftCount++] = RowsLeft{static_cast<char*>(blocks[b].data), rowBytes};
  }
  ClearSmallBlocks(small, smallCount);
  LeaveRowsToClear(left, leftCount, gRows);
}

// The kept set cleared as if freshly allocated, except the time lines,
// which the preparation writes in full; leaveRows: the run's road, which
// clears most of the large blocks on the run's helpers.
void ClearModelArrays(bool leaveRows) {
  if (leaveRows) {
    LeaveLargeRows();
  } else {
    PageBlocks(1, PageWork::Clear);
    ForgetRowsToClear();
  }
  ClearNodes(begintopo);
  ClearNodes(gVel);
  ClearNodes(gSedDetachAll);
  ClearClassTable(gSedDetach);
  ClearNodes(gdH);
  ClearNodes(gTopo);
  ClearClassTable(gSedFlux);
}

// Every time line on the initial surface (and the unused entries zero),
// rows shared among the cores.
void LayTimeLines(int timeLines) {
  const int nx = gParams.nx;
  const size_t minRows = std::max<size_t>(1, (size_t{1} << 20) / (gNodes * sizeof(double)));
  ParallelFor(gRows, minRows, [&](size_t first, size_t end) {
    for (size_t f = first; f < end; ++f) {
      double* line = gStratFrame[f];
      if (static_cast<int>(f) < timeLines) {
        for (int n = 0; n <= nx; ++n) line[n] = gTopo[n];
        for (size_t n = static_cast<size_t>(nx) + 1; n < gNodes; ++n) line[n] = 0;
      } else {
        std::memset(line, 0, gNodes * sizeof(double));
      }
    }
  });
}

}  // namespace

int AllocateModelArrays() {
  FreeModelArrays();  // nothing of an earlier set may be lost
  gRows = static_cast<size_t>(gParams.nframes) + 1;
  gNodes = static_cast<size_t>(gParams.nx) + 2;
  gClasses = static_cast<size_t>(nGrSz);

  // A set larger than the memory this process may still take is refused
  // before anything is touched, rather than meeting the OOM killer later.
  const double needed = BytesNeeded();
  const MemoryRoom room = AvailableMemory();
  if (room.bytes > 0 && needed > room.bytes) {
    char item[200], size[32], free[32];
    FormatBytes(needed, size, sizeof size);
    FormatBytes(room.bytes, free, sizeof free);
    std::snprintf(item, sizeof item, "the model arrays (%s needed; %s available, %s)", size,
                  free, room.limit);
    gRefused = needed;
    ReportOutOfMemory(item);
    return 0;
  }

  if (!AllocateRows(gStratFrame, "gStratFrame", "StratFrames")) return 0;
  if (!AllocateRows(gFacies, "Facies", "Faciess")) return 0;
  if (!AllocateRows(gPerm, "Perm", "Perms")) return 0;
  if (!AllocateRows(gPoro, "Poro", "Poros")) return 0;
  if (!AllocateRows(gMedian, "Median", "Medians")) return 0;
  if (!AllocateRows(gSorting, "Sorting", "Sortings")) return 0;
  if (!AllocateRows(gErosionThickness, "erosion thickness", "erosion thickness")) return 0;

  if (!AllocateClassRows()) return 0;

  if (!AllocateNodes(begintopo, "begintopo")) return 0;
  if (!AllocateNodes(gVel, "gVel")) return 0;
  if (!AllocateNodes(gSedDetachAll, "gSedDetachAll")) return 0;
  if (!AllocateClassTable(gSedDetach, "gSedDetach", "gSedDetach")) return 0;
  if (!AllocateNodes(gdH, "gdH")) return 0;
  if (!AllocateNodes(gTopo, "gTopo")) return 0;
  if (!AllocateClassTable(gSedFlux, "gSedFlux", "gSedFlux")) return 0;
  if (!AllocateStepRecord(static_cast<int>(gRows))) return 0;
  return 1;
}

void PopulateModelArrays(unsigned keepFree) {
  if (gArraysAllocated) PageBlocks(0, PageWork::Populate, keepFree);
}

int ModelArraysPaged() { return gArraysAllocated && gThGrSz.block && IsMapped(gThGrSz.block) ? 1 : 0; }

void FreeModelArrays() {
  ForgetRowsToClear();
  FreeTable(gStratFrame);
  FreeTable(gFacies);
  FreeTable(gPerm);
  FreeTable(gPoro);
  FreeTable(gMedian);
  FreeTable(gSorting);
  FreeTable(gErosionThickness);
  FreeClassRows();
  FreeNodes(begintopo);
  FreeNodes(gVel);
  FreeNodes(gSedDetachAll);
  FreeTable(gSedDetach);
  FreeNodes(gdH);
  FreeNodes(gTopo);
  FreeTable(gSedFlux);
  FreeStepRecord();
}

namespace {

int PrepareSet(bool forRun) {
  // A set of the size the new parameters give is kept (not when a test
  // makes allocations fail); any other is freed first, also one left
  // partly allocated, so that two sets never take memory together.
  const size_t oldRows = gRows, oldNodes = gNodes, oldClasses = gClasses;
  const bool allocated = gArraysAllocated != 0 && gFailingItem == nullptr;
  if (!allocated) FreeModelArrays();
  gArraysAllocated = 0;

  ModelParameters& p = gParams;
  if (!CheckModelParameters()) {
    FreeModelArrays();
    gSimDone = 0;
    return 0;
  }
  p.nframes = static_cast<int16_t>(p.end_of_tms / p.dt + 1);

  const bool keep = allocated && oldRows == static_cast<size_t>(p.nframes) + 1 &&
                    oldNodes == static_cast<size_t>(p.nx) + 2 &&
                    oldClasses == static_cast<size_t>(nGrSz);
  if (keep) ClearModelArrays(forRun);
  if ((keep && !AllocateStepRecord(static_cast<int>(gRows))) || (!keep && !AllocateModelArrays())) {
    FreeModelArrays();
    gArraysAllocated = 0;
    gSimDone = 0;
    return 0;
  }
  gArraysAllocated = 1;
  ForgetClearedRows();

  // Initial topography: a straight slope falling seaward by dy per node.
  gTopo[0] = p.h0;
  for (int n = 1; n <= p.nx; ++n) gTopo[n] = gTopo[n - 1] - p.dy;

  // Layer 0 is the base layer of equal parts of all classes; the facies of
  // the later layers are FaciesNoDeposition (0), as cleared.
  for (int n = 0; n <= p.nx; ++n) {
    gErosionThickness[0][n] = base_thickness;
    for (int c = 0; c < nGrSz; ++c) gThGrSz[0][n][c] = base_thickness / nGrSz;
    gErosionThickness[1][n] = 0;
    begintopo[n] = gTopo[n];
  }
  LayTimeLines(p.nframes);

  gSeaLevel = mean_sl;
  RecordTimeZero(SeaLevelAt(0.0));  // the shoreline of time 0
  gSimDone = 0;
  return 1;
}

}  // namespace

int PrepareRun() { return PrepareSet(false); }

int PrepareRunForRun() { return PrepareSet(true); }
