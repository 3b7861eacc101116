// The model arrays: allocation and release as one set, run preparation and
// the out-of-memory report.
//
// Memory layout: every frame array is a table of F row references into one
// zero-filled block of F * N elements. gThGrSz keeps its [f][n][c] indexing
// through a node table per row whose entries point into one block of the
// class vectors of all cells, so a cell costs no allocation of its own.
// About 97 bytes per cell in all (five double rows, one byte row, five
// classes and a node reference).
#include "model/state.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/memory.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/curves.h"
#include "model/steprecord.h"
#include "platform/msgbox.h"

std::shared_mutex gModelLock;

double** gStratFrame = nullptr;
uint8_t** gFacies = nullptr;
double** gErosionThickness = nullptr;
double*** gThGrSz = nullptr;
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

// A frame array: a table of F row references into one block of F * N
// elements (row f at f * N).
template <typename T>
int AllocateRows(T**& table, const char* tableItem, const char* rowItem) {
  table = static_cast<T**>(Allocate(tableItem, gRows, sizeof(T*)));
  if (!table) {
    ReportOutOfMemory(tableItem);
    return 0;
  }
  T* block = static_cast<T*>(Allocate(rowItem, gRows * gNodes, sizeof(T)));
  if (!block) {
    ReportOutOfMemory(rowItem);
    return 0;
  }
  for (size_t f = 0; f < gRows; ++f) table[f] = block + f * gNodes;
  return 1;
}

template <typename T>
void FreeRows(T**& table) {
  if (!table) return;
  Release(table[0]);  // the block starts at row 0 (nullptr if it failed)
  Release(table);
  table = nullptr;
}

// A node table whose entries point into one block of N * C doubles.
int AllocateClassTable(double**& table, const char* tableItem, const char* blockItem) {
  table = static_cast<double**>(Allocate(tableItem, gNodes, sizeof(double*)));
  if (!table) {
    ReportOutOfMemory(tableItem);
    return 0;
  }
  double* block = static_cast<double*>(Allocate(blockItem, gNodes * gClasses, sizeof(double)));
  if (!block) {
    ReportOutOfMemory(blockItem);
    return 0;
  }
  for (size_t n = 0; n < gNodes; ++n) table[n] = block + n * gClasses;
  return 1;
}

void FreeClassTable(double**& table) {
  if (!table) return;
  Release(table[0]);
  Release(table);
  table = nullptr;
}

// gThGrSz: the row table, the node tables of all rows in one block (row f's
// at f * N) and the class vectors of all cells in one block, so that
// gThGrSz[f][n] points at cell (f, n)'s C doubles.
int AllocateClassRows() {
  gThGrSz = static_cast<double***>(Allocate("gThGrSz", gRows, sizeof(double**)));
  if (!gThGrSz) {
    ReportOutOfMemory("gThGrSz");
    return 0;
  }
  double** nodeTables =
      static_cast<double**>(Allocate("gThGrSz[i]", gRows * gNodes, sizeof(double*)));
  if (!nodeTables) {
    ReportOutOfMemory("gThGrSz[i]");
    return 0;
  }
  for (size_t f = 0; f < gRows; ++f) gThGrSz[f] = nodeTables + f * gNodes;
  double* classes =
      static_cast<double*>(Allocate("gThGrSz[j]", gRows * gNodes * gClasses, sizeof(double)));
  if (!classes) {
    ReportOutOfMemory("gThGrSz[j]");
    return 0;
  }
  for (size_t cell = 0; cell < gRows * gNodes; ++cell) nodeTables[cell] = classes + cell * gClasses;
  return 1;
}

void FreeClassRows() {
  if (!gThGrSz) return;
  double** nodeTables = gThGrSz[0];
  if (nodeTables) Release(nodeTables[0]);
  Release(nodeTables);
  Release(gThGrSz);
  gThGrSz = nullptr;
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
  const double perCell = 5 * sizeof(double) + sizeof(uint8_t) + sizeof(double) +
                         classes * sizeof(double) + sizeof(double*);
  const double tables = 8 * sizeof(void*);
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

void FreeModelArrays() {
  FreeRows(gStratFrame);
  FreeRows(gFacies);
  FreeRows(gPerm);
  FreeRows(gPoro);
  FreeRows(gMedian);
  FreeRows(gSorting);
  FreeRows(gErosionThickness);
  FreeClassRows();
  FreeNodes(begintopo);
  FreeNodes(gVel);
  FreeNodes(gSedDetachAll);
  FreeClassTable(gSedDetach);
  FreeNodes(gdH);
  FreeNodes(gTopo);
  FreeClassTable(gSedFlux);
  FreeStepRecord();
}

int PrepareRun() {
  FreeModelArrays();  // also a set left partly allocated
  gArraysAllocated = 0;

  ModelParameters& p = gParams;
  if (!CheckModelParameters()) {
    gSimDone = 0;
    return 0;
  }
  p.nframes = static_cast<int16_t>(p.end_of_tms / p.dt + 1);

  if (!AllocateModelArrays()) {
    FreeModelArrays();
    gArraysAllocated = 0;
    gSimDone = 0;
    return 0;
  }
  gArraysAllocated = 1;

  // Initial topography: a straight slope falling seaward by dy per node.
  gTopo[0] = p.h0;
  for (int n = 1; n <= p.nx; ++n) gTopo[n] = gTopo[n - 1] - p.dy;

  // Every time line on the initial surface; layer 0 is the base layer of
  // equal parts of all classes. (Row by row: the same values as node by
  // node, in the order memory lies.)
  for (int n = 0; n <= p.nx; ++n) {
    gErosionThickness[0][n] = base_thickness;
    for (int c = 0; c < nGrSz; ++c) gThGrSz[0][n][c] = base_thickness / nGrSz;
    gErosionThickness[1][n] = 0;
    begintopo[n] = gTopo[n];
  }
  for (int f = 0; f < p.nframes; ++f) {
    for (int n = 0; n <= p.nx; ++n) gStratFrame[f][n] = gTopo[n];
    if (f >= 1)
      for (int n = 0; n <= p.nx; ++n) gFacies[f][n] = FaciesNoDeposition;
  }

  gSeaLevel = mean_sl;
  RecordTimeStep(0, SeaLevelAt(0.0));  // the shoreline of time 0
  gSimDone = 0;
  return 1;
}
