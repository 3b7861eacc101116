// The model arrays: allocation and release as one set, run preparation and
// the out-of-memory report.
//
// Memory layout: every frame array is a table of F row references, each row
// one zero-filled block of N elements. gThGrSz keeps its [f][n][c] indexing
// through a node table per row whose entries point into one block of N * C
// doubles for that row, so a cell costs no allocation of its own. About 97
// bytes per cell in all (five double rows, one byte row, five classes and a
// node reference).
#include "model/state.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "platform/msgbox.h"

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

// Zero-filled block of count elements of size bytes, or nullptr (also when
// the test hook names item).
void* Allocate(const char* item, size_t count, size_t size) {
  if (gFailingItem && std::strcmp(gFailingItem, item) == 0) return nullptr;
  return std::calloc(count, size);
}

template <typename T>
int AllocateRows(T**& table, const char* tableItem, const char* rowItem) {
  table = static_cast<T**>(Allocate(tableItem, gRows, sizeof(T*)));
  if (!table) {
    ReportOutOfMemory(tableItem);
    return 0;
  }
  for (size_t f = 0; f < gRows; ++f) {
    table[f] = static_cast<T*>(Allocate(rowItem, gNodes, sizeof(T)));
    if (!table[f]) {
      ReportOutOfMemory(rowItem);
      return 0;
    }
  }
  return 1;
}

template <typename T>
void FreeRows(T**& table) {
  if (!table) return;
  for (size_t f = 0; f < gRows; ++f) std::free(table[f]);
  std::free(table);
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
  std::free(table[0]);  // the block; table[0] is its start (nullptr if it failed)
  std::free(table);
  table = nullptr;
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
  std::free(row);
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

double PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;  // unknown: do not refuse
  return static_cast<double>(pages) * static_cast<double>(pageSize);
}

}  // namespace

void SetAllocationFailureForTest(const char* item) { gFailingItem = item; }

void ReportOutOfMemory(const char* item) {
  char text[512];
  std::snprintf(text, sizeof text,
                "An error occurred while trying\nto allocate memory for:\n%s\n"
                "Free some RAM or buy more RAM.\nIt's inexpensive these days, you know!",
                item ? item : "");
  ShowMessageBox(gMainWindow, text, "Out of Memory", MbOk | MbIconStop);
}

int AllocateModelArrays() {
  FreeModelArrays();  // nothing of an earlier set may be lost
  gRows = static_cast<size_t>(gParams.nframes) + 1;
  gNodes = static_cast<size_t>(gParams.nx) + 2;
  gClasses = static_cast<size_t>(nGrSz);

  // A set larger than the machine's memory is refused before anything is
  // touched, rather than letting the system kill the process later.
  const double needed = BytesNeeded(), physical = PhysicalMemory();
  if (physical > 0 && needed > physical) {
    char item[160];
    std::snprintf(item, sizeof item, "the model arrays (%.1f GB; this machine has %.1f GB)",
                  needed / 1e9, physical / 1e9);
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

  gThGrSz = static_cast<double***>(Allocate("gThGrSz", gRows, sizeof(double**)));
  if (!gThGrSz) {
    ReportOutOfMemory("gThGrSz");
    return 0;
  }
  for (size_t f = 0; f < gRows; ++f)
    if (!AllocateClassTable(gThGrSz[f], "gThGrSz[i]", "gThGrSz[j]")) return 0;

  if (!AllocateNodes(begintopo, "begintopo")) return 0;
  if (!AllocateNodes(gVel, "gVel")) return 0;
  if (!AllocateNodes(gSedDetachAll, "gSedDetachAll")) return 0;
  if (!AllocateClassTable(gSedDetach, "gSedDetach", "gSedDetach")) return 0;
  if (!AllocateNodes(gdH, "gdH")) return 0;
  if (!AllocateNodes(gTopo, "gTopo")) return 0;
  if (!AllocateClassTable(gSedFlux, "gSedFlux", "gSedFlux")) return 0;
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
  if (gThGrSz) {
    for (size_t f = 0; f < gRows; ++f) FreeClassTable(gThGrSz[f]);
    std::free(gThGrSz);
    gThGrSz = nullptr;
  }
  FreeNodes(begintopo);
  FreeNodes(gVel);
  FreeNodes(gSedDetachAll);
  FreeClassTable(gSedDetach);
  FreeNodes(gdH);
  FreeNodes(gTopo);
  FreeClassTable(gSedFlux);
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
  gSimDone = 0;
  return 1;
}
