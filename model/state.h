// Model state: the frame arrays (one row per time line, one entry per node),
// the node work arrays of the time step, and the run scalars. Allocated and
// freed as one set by PrepareRun; every other subsystem reads and writes
// elements in place and keeps no reference across a preparation.
//
// Frame arrays have F = nframes + 1 rows (row nframes is allocated, never
// used) of N = nx + 2 node entries (entry nx + 1 only as the seaward
// outflow of the sediment flux). gThGrSz adds nGrSz classes per cell.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>

// A layer thinner than this (m) counts as absent: no deposit in the
// picture, an empty or inactive cell in the decks and the summary.
constexpr double kAbsentThickness = 0.00001;
// 1 when a layer of this thickness counts as present (at least
// kAbsentThickness).
inline int LayerPresent(double thickness) { return thickness >= kAbsentThickness; }

// The class thicknesses of every cell in one block of F * N * C doubles,
// cell (f, n) at (f * N + n) * C: gThGrSz[f][n] is that cell's class
// vector and gThGrSz[f][n][c] one class, as with a table of tables, but
// with no reference stored per cell and none to follow.
struct ClassThicknesses {
  double* block = nullptr;
  ptrdiff_t rowStride = 0;  // N * C
  ptrdiff_t classes = 0;    // C

  struct Row {
    double* cells;
    ptrdiff_t classes;
    template <std::integral I>
    double* operator[](I n) const {
      return cells + static_cast<ptrdiff_t>(n) * classes;
    }
  };
  template <std::integral I>
  Row operator[](I f) const {
    return Row{block + static_cast<ptrdiff_t>(f) * rowStride, classes};
  }
  explicit operator bool() const { return block != nullptr; }
  friend bool operator==(const ClassThicknesses& a, std::nullptr_t) { return a.block == nullptr; }
};

extern double** gStratFrame;        // [f][n] m, elevation of time line f; PrepareRun, BuildFrames
extern uint8_t** gFacies;           // [f][n] facies code of layer f (FaciesCode); time step
extern double** gErosionThickness;  // [f][n] m, surviving thickness of layer f; time step
extern ClassThicknesses gThGrSz;    // [f][n][c] m, thickness of class c in layer f; time step
extern double** gMedian;            // [f][n] micrometres; properties
extern double** gSorting;           // [f][n] phi; properties
extern double** gPoro;              // [f][n] fraction; properties
extern double** gPerm;              // [f][n] millidarcy; properties

extern double* begintopo;      // [n] m, initial topography, kept for the run
extern double* gTopo;          // [n] m, current topography
extern double* gdH;            // [n] m, topography change of the current step
extern double* gVel;           // [n] dimensionless erosion factor, about 1 at the shoreline
extern double* gSedDetachAll;  // [n] m per time unit, erosion rate
extern double** gSedDetach;    // [n][c] m per time unit, class set free
extern double** gSedFlux;      // [n][c] m^2 per time unit, class flux passing node n

// The model-data lock: the run writes the model arrays holding it shared, a
// reader on another thread holds it exclusively. The rule for all three
// locks is at the top of model/runcontrol.cpp.
extern std::shared_mutex gModelLock;

extern int gArraysAllocated;   // 1 while the whole set is allocated
extern double gSeaLevel;       // m, sea level of the current step
extern int32_t gTimePassed;    // model time of the current step; run control

// Facies codes stored in gFacies.
enum FaciesCode : uint8_t {
  FaciesNoDeposition = 0,
  FaciesLagoon = 1,
  FaciesBarrier = 2,
  FaciesUpperShoreface = 3,
  FaciesLowerShoreface = 4,
  FaciesShelf = 5,
  FaciesEroded = 20,
};

// Gives a fresh set for the current parameters (the arrays of a set of the
// same size are kept and cleared, others freed and allocated anew) and lays
// down the initial slope and the base layer. 1 when ready, 0 when refused
// or allocation failed (already reported).
int PrepareRun();
// PrepareRun for a run that starts next (the Run command's road): a kept
// set's large blocks are cleared by the run, row by row ahead of the time
// loop, instead of here; a reader before then waits for them
// (AwaitClearedModelArrays, model/pendingclear.h).
int PrepareRunForRun();
// 1 on success, 0 after reporting the first failure (what was allocated
// stays allocated for PrepareRun to release).
int AllocateModelArrays();
void FreeModelArrays();
// Faults the pages of the large arrays in for writing, the cores sharing
// the work (all but keepFree of them), values unchanged: at the start of a
// run, on other cores while the time loop begins on its own, so that the
// loop writes into memory that is already there (pages in row order).
void PopulateModelArrays(unsigned keepFree = 0);
// 1 when the set has blocks of its own mapping, the ones PopulateModelArrays
// faults in (0 for a small set, which needs no such pass).
int ModelArraysPaged();
// gStratFrame of time lines 0 .. nframes - 1 from begintopo and gErosionThickness.
void BuildFrames();
// The "Out of Memory" box naming item, followed by the size asked for and
// what to reduce (nx or the number of time lines).
void ReportOutOfMemory(const char* item);
// The same box with another line of advice after its fixed text.
void ReportOutOfMemoryAdvice(const char* item, const char* advice);

// Test hook: the allocation of the named item (an item name of the
// allocation table, e.g. "Perms") fails, as if memory had run out.
// nullptr makes every allocation succeed again.
void SetAllocationFailureForTest(const char* item);
