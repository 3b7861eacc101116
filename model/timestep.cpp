// One time step j of the barrier-coast model on nodes n = 0 .. nx (spacing
// dx, step dt, C grain-size classes with transport lengths L_c), at time t:
//
//   sea level   h = the sea-level curve in force at t, else SeaLevelSine(t).
//   shoreline   S = the most seaward node with z_n >= h; wave base W = the
//               most seaward node with z_n >= h - wavebase (both in 1 .. nx-1).
//   erosion     v_n = ((max(z_n, z_W) - z_W) / wavebase)^3 for S <= n <= W;
//               depth E_n = dt * 0.00021 * v_n is cut back through the layers
//               below j, and the classes set free give the budget
//               B_c = sum over n of dx * detached_n,c.
//   supply      s_c = SupplyAt(t) / C (0 below 1e-5), added to B_c.
//   transport   with a lagoon (a node at or below h landward of S, shore M)
//               a quarter of B_c runs landward from S - 1 to M with half the
//               transport length, the rest seaward from S:
//               q_n+1,c = q_n,c - (dx / R_n,c) q_n,c, R_n,c = (e'^(7x) + 1) L_c,
//               x = min((z_n - h) / 0.2 - 0.2, 10), e' = 2.71828283.
//   deposition  layer_n,c += (q_n,c - q_n+1,c) / dx * dt; the layer's
//               thickness is the sum of its classes and z_n rises by it.
//   facies      lagoon M .. L-1, barrier L .. S (S-1, S without a lagoon),
//               upper shoreface to the middle of S .. W, lower shoreface to
//               W - 1, shelf beyond.
//
// Known limits: one profile across the coast; no compaction, subsidence or
// faulting (the fault parameters are read, not used); a fixed wave-base
// depth and erosion rate; supply shared equally among the classes; what
// passes node M - 1 landward or nx seaward leaves the model.
//
// Every formula is evaluated in the order written below, left to right in
// double precision, and every sum runs in the order of its node or class
// range, so that a run is bit-identical in every build.
#include "model/timestep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif


#include "model/curves.h"
#include "model/parameters.h"
#include "model/pendingclear.h"
#include "model/power.h"
#include "model/state.h"

int16_t gShoreNode = 1;
int16_t gWavebaseNode = 1;
int16_t gLagoonNode = -1;
double gSupply = 0.0;

namespace {

constexpr double kErosionRate = 0.00021;       // m per time unit where gVel is 1
constexpr double kLagoonShare = 0.25;          // share of the budget into the lagoon
constexpr double kSeaShare = 0.75;             // share left for the sea when there is a lagoon
constexpr double kBypassScale = 0.2;           // depth scale and offset of the bypass exponent
constexpr double kBypassCap = 10;              // upper cap of the bypass exponent x
constexpr double kBypassFactor = 7.0;          // factor of x in the exponent
constexpr double kBypassBase = 2.71828283;     // base of the bypass power (9 digits)
constexpr double kThreshold = kAbsentThickness;  // smallest erosion depth and supply that count
constexpr double kDeepBed = -1.2;              // m below sea level from where the bypass factor is 1

int16_t ClampToInner(int n) {
  const int nx = gParams.nx;
  if (n > nx - 1) n = nx - 1;
  if (n < 1) n = 1;
  return static_cast<int16_t>(n);
}

// Bypass exponent x = (z - sea level) / 0.2 - 0.2, at most 10; the
// transport length of a class is (base^(7 x) + 1) times its plain length:
// this is that factor, base^(7 x) + 1.
double BypassFactor(double z) {
  const double depth = z - gSeaLevel;
  // More than 1.2 m below sea level x is below -6.19 and the power below
  // 1e-18, less than half the spacing of doubles next to 1: the sum is
  // exactly 1 (and no need to form x, nor to call pow).
  if (depth < kDeepBed) return 1.0;
  double x = depth / kBypassScale - kBypassScale;
  if (x > kBypassCap) x = kBypassCap;
  const double exponent = kBypassFactor * x;
  return Power(kBypassBase, exponent) + 1;
}

// Where the processor has them, the time step runs with four-lane vectors
// (five grain classes: classes 0 .. 3 side by side); the same source with
// two-lane ones elsewhere. Every lane is one exactly rounded operation, so
// both give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARNEK_WIDE_STEP 1
#endif
typedef double Lanes __attribute__((vector_size(32)));
typedef long long LaneMask __attribute__((vector_size(32)));  // a comparison of Lanes: all ones or 0
bool gWideStep = true;

// Rows bottom .. top of a column that erosion emptied and nothing has
// written since: every class and the thickness +0, the facies eroded. A
// scan adds +0 for each, which changes no sum, and clearing them again
// writes what is there; so both pass over them. Only the topmost such run
// of a column is kept (top -1: none). They hold for step gClearedStep + 1.
struct ClearedRows {
  int bottom, top;
};
std::vector<ClearedRows> gCleared;
int gClearedStep = -1;
// Nodes from here to nx hold no class set free (gSedDetach all 0); kept
// with the cleared rows (only the time step writes gSedDetach).
int gDetachEnd = 0;
// Kept likewise: the erosion factor and rate are 0 outside nodes
// gRatesFrom .. gRatesTo, and so are the fluxes landward of node gFluxFrom.
int gRatesFrom = 0, gRatesTo = 0, gFluxFrom = 0;

void KeepClearedRowsFor(int16_t j, int nodes) {
  if (j == gClearedStep + 1 && gCleared.size() == static_cast<size_t>(nodes)) {
    gClearedStep = j;
    return;
  }
  gCleared.assign(static_cast<size_t>(nodes), ClearedRows{0, -1});
  gClearedStep = j;
  gDetachEnd = nodes;
  gRatesFrom = 0;
  gRatesTo = nodes - 1;
  gFluxFrom = 0;
}

// The class vectors of the erosion: K classes fixed at compile time (five:
// classes 0 .. 3 side by side), else nGrSz in a loop. Each class is its own
// sum, so how they are grouped changes no bit.
template <int K>
struct ClassVector {
  double v[kMaxGrainClasses];
  int C;
  explicit ClassVector(int classes) : C(classes) {
    for (int c = 0; c < C; ++c) v[c] = 0;
  }
  void Add(const double* classes) {
    for (int c = 0; c < C; ++c) v[c] = v[c] + classes[c];
  }
  static void Clear(double* classes, int C) {
    for (int c = 0; c < C; ++c) classes[c] = 0;
  }
  static void Scale(double* classes, double r, int C) {
    for (int c = 0; c < C; ++c) classes[c] = classes[c] * r;
  }
  // out = (this - rest) / dt, class by class.
  void Freed(double* out, const double* rest, double dt) const {
    for (int c = 0; c < C; ++c) out[c] = (v[c] - rest[c]) / dt;
  }
};
template <>
struct ClassVector<5> {
  Lanes v = {0.0, 0.0, 0.0, 0.0};
  double v5 = 0;
  explicit ClassVector(int) {}
  [[gnu::always_inline]] void Add(const double* classes) {
    Lanes c4;
    std::memcpy(&c4, classes, sizeof c4);
    v = v + c4;
    v5 = v5 + classes[4];
  }
  [[gnu::always_inline]] static void Clear(double* classes, int) {
    const Lanes zero4 = {0.0, 0.0, 0.0, 0.0};
    std::memcpy(classes, &zero4, sizeof zero4);
    classes[4] = 0;
  }
  [[gnu::always_inline]] static void Scale(double* classes, double r, int) {
    const Lanes r4 = {r, r, r, r};
    Lanes c4;
    std::memcpy(&c4, classes, sizeof c4);
    c4 = c4 * r4;
    std::memcpy(classes, &c4, sizeof c4);
    classes[4] = classes[4] * r;
  }
  [[gnu::always_inline]] void Freed(double* out, const double* rest, double dt) const {
    const Lanes dt4 = {dt, dt, dt, dt};
    Lanes r4;
    std::memcpy(&r4, rest, sizeof r4);
    const Lanes freed = (v - r4) / dt4;
    std::memcpy(out, &freed, sizeof freed);
    out[4] = (v5 - rest[4]) / dt;
  }
};

// Shoreface erosion at node n: erode depth E = dt * gSedDetachAll[n] back
// through the layers below row j; the classes set free become gSedDetach[n].
// K: the number of classes when fixed at compile time (5, the usual), else 0.
template <int K>
[[gnu::always_inline]] inline void ErodeNode(int16_t j, int n) {
  const int C = K > 0 ? K : nGrSz;
  const double dt = gParams.dt;
  const ClassThicknesses cells = gThGrSz;
  ClassVector<K> A(C);
  double cum = 0;
  const double E = dt * gSedDetachAll[n];

  if (E <= kThreshold) {
    gSedDetachAll[n] = 0;
    ClassVector<K>::Clear(gSedDetach[n], C);
    gErosionThickness[j][n] = 0;
    gdH[n] = 0;
    return;
  }

  // Scan down until the layers touched hold at least E (or layer 0 is reached).
  // A layer holding something ends the scan, never an emptied one, so the
  // partly cut layer lies outside the cleared rows (which start at row 1).
  ClearedRows& cleared = gCleared[static_cast<size_t>(n)];
  int l = 1;
  while (E > cum) {
    if (j - l == cleared.top) l = j - cleared.bottom + 1;  // past rows adding +0
    const double* classes = cells[j - l][n];
    A.Add(classes);
    for (int c = 0; c < C; ++c) cum = cum + classes[c];
    l = l + 1;
    if (l > j) break;
  }
  const int k = l - 1;
  const int partial = j - k;

  // Remaining fraction of the partly cut layer. When E exceeds the whole
  // column (possible only at layer 0) r is clamped at 0: the column is
  // removed to its base, and the topography drops only by what was there.
  double r;
  if (LayerPresent(gErosionThickness[partial][n]))
    r = (cum - E) / gErosionThickness[partial][n];
  else
    r = 0;
  double eroded = E;
  if (r < 0) {
    r = 0;
    eroded = cum;
  }

  for (int m = 0; m < k; ++m) {
    if (j - m == cleared.top) {
      m = j - cleared.bottom;  // already cleared
      continue;
    }
    gErosionThickness[j - m][n] = 0;
    gFacies[j - m][n] = FaciesEroded;
    ClassVector<K>::Clear(cells[j - m][n], C);
  }
  gErosionThickness[partial][n] = gErosionThickness[partial][n] * r;
  double* rest = cells[partial][n];
  ClassVector<K>::Scale(rest, r, C);

  A.Freed(gSedDetach[n], rest, dt);
  gdH[n] = -eroded;
  // Rows j - k + 1 .. j - 1 are cleared now (row j takes this step's
  // deposit); with k = 1 the run below the cut layer is untouched.
  if (k >= 2) cleared = ClearedRows{j - k + 1, j - 1};
}

size_t Index(int n, int C) { return static_cast<size_t>(n) * static_cast<size_t>(C); }

// Seaward transport from node S to nx: out = in - (dx / R) * in per class,
// with R = (power + 1) * transportLength. Below sea level the factor power + 1
// soon is exactly 1 and dx / R the same for every node, so it is formed once.
void CarrySeaward(double* flux, int S, int nx, int C, double dx) {
  double deep[kMaxGrainClasses];
  for (int c = 0; c < C; ++c) {
    const double R = (0.0 + 1) * transportLength[c];
    deep[c] = dx / R;
  }
  for (int n = S; n <= nx; ++n) {
    const double factor = BypassFactor(gTopo[n] + gdH[n]);
    const double* in = flux + Index(n, C);
    double* out = flux + Index(n + 1, C);
    if (factor == 1.0) {
      for (int c = 0; c < C; ++c) out[c] = in[c] - deep[c] * in[c];
    } else {
      for (int c = 0; c < C; ++c) {
        const double R = factor * transportLength[c];
        out[c] = in[c] - (dx / R) * in[c];
      }
    }
  }
}

// Each class's budget B_c = sum of dx * detached_n,c over nodes S .. W, in
// node order; the classes are summed side by side.
template <int K>
void SumBudget(double* B, const double* detach, int S, int W, int C, double dx) {
  const int classes = K > 0 ? K : C;
  for (int c = 0; c < classes; ++c) B[c] = 0;
  for (int n = S; n <= W; ++n) {
    const double* cell = detach + Index(n, classes);
    for (int c = 0; c < classes; ++c) B[c] = B[c] + dx * cell[c];
  }
}

// The deposited thickness of each node S .. nx: the sum of its classes, in
// class order, onto what the node holds.
template <int K>
void SumClasses(double* __restrict thickness, const double* __restrict layer, int S, int nx, int C) {
  const int classes = K > 0 ? K : C;
  for (int n = S; n <= nx; ++n) {
    const double* cell = layer + Index(n, classes);
    double sum = thickness[n];
    for (int c = 0; c < classes; ++c) sum = sum + cell[c];
    thickness[n] = sum;
  }
}

// The deposited classes over the flat range [first, end) of row j:
// layer += (flux - flux of the next node) / dx * dt. Each element is one
// exactly rounded subtraction, division, multiplication and addition
// whatever the vector width, so a wider version, where the processor has
// it, gives the same bits. (GCC builds without sanitizers only: a clone's
// resolver runs before any sanitizer runtime is ready.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void Deposit(double* __restrict layer, const double* __restrict flux, size_t first, size_t end,
             size_t next, double dx, double dt) {
  for (size_t i = first; i < end; ++i) layer[i] = layer[i] + (flux[i] - flux[i + next]) / dx * dt;
}

// The new topography: dH += thickness of layer j; topography += dH.
void UpdateTopography(double* __restrict dH, double* __restrict topo,
                      const double* __restrict thickness, int count) {
  for (int n = 0; n < count; ++n) {
    dH[n] = dH[n] + thickness[n];
    topo[n] = topo[n] + dH[n];
  }
}

// Per-step constants of the seaward transport of five classes.
struct CarryFive {
  Lanes deep, length, dx4, dt4;
  double deep5, length5, dx, dt;
};

// The flux out of a node from the flux into it (f: classes 0 .. 3, f5:
// class 4), its bed at z: CarrySeaward's formulas for five classes.
[[gnu::always_inline]] inline void CarryNode(const CarryFive& k, double z, const Lanes& f, double f5, Lanes& g,
                                             double& g5) {
  const double factor = BypassFactor(z);
  if (factor == 1.0) {
    g = f - k.deep * f;
    g5 = f5 - k.deep5 * f5;
  } else {
    const Lanes factor4 = {factor, factor, factor, factor};
    g = f - (k.dx4 / (factor4 * k.length)) * f;
    g5 = f5 - (k.dx / (factor * k.length5)) * f5;
  }
}

// The seaward pass over the calm nodes: the flux passed on (f: classes
// 0 .. 3, f5: class 4) and where the nodes' values go.
struct CalmPass {
  CarryFive k;
  Lanes f;
  double f5;
  double* flux;
  const double* layer;    // row j, node n's classes at 5 n
  double* calmLayer;      // node calm + i's classes at 5 i
  double* calmThickness;  // node calm + i's thickness at i
  double* dH;
  double* topo;
  int calm;
  // Whether every calm node's new bed so far lies below sea level (each
  // lane all ones while it does; a bed at or above it, or not a number,
  // clears it).
  double sea;
  LaneMask below4;
  bool below;
  // Likewise below the next step's wave-base level, for its search.
  double next;
  LaneMask belowNext4;
  bool belowNext;
};

// One calm node: its topography change starts at the reset's 0, its
// thickness at the calm nodes' 0 and, kFresh, its layer at the 0 a row
// holds before its step.
template <bool kFresh>
[[gnu::always_inline]] inline void CalmNode(CalmPass& p, int n) {
  const CarryFive& k = p.k;
  const double dHn = 0.0;
  Lanes g;
  double g5;
  CarryNode(k, p.topo[n] + dHn, p.f, p.f5, g, g5);
  double* out = p.flux + Index(n + 1, 5);
  std::memcpy(out, &g, sizeof g);
  out[4] = g5;
  Lanes l;
  double l5;
  if (kFresh) {
    const Lanes zero4 = {0.0, 0.0, 0.0, 0.0};
    l = zero4 + (p.f - g) / k.dx4 * k.dt4;
    l5 = 0.0 + (p.f5 - g5) / k.dx * k.dt;
  } else {
    const double* cell = p.layer + Index(n, 5);
    std::memcpy(&l, cell, sizeof l);
    l = l + (p.f - g) / k.dx4 * k.dt4;
    l5 = cell[4] + (p.f5 - g5) / k.dx * k.dt;
  }
  double* to = p.calmLayer + Index(n - p.calm, 5);
  std::memcpy(to, &l, sizeof l);
  to[4] = l5;
  double sum = 0.0;
  sum = sum + l[0];
  sum = sum + l[1];
  sum = sum + l[2];
  sum = sum + l[3];
  sum = sum + l5;
  p.calmThickness[n - p.calm] = sum;
  const double change = dHn + sum;
  p.dH[n] = change;
  const double bed = p.topo[n] + change;
  p.topo[n] = bed;
  p.below = p.below && bed < p.sea;
  p.belowNext = p.belowNext && bed < p.next;
  p.f = g;
  p.f5 = g5;
}

// Four fresh calm nodes n .. n + 3 whose factor is 1, their beds topo4:
// CalmNode's arithmetic, lane by lane. Class 4 of the four nodes is
// deposited as one vector, and the four thicknesses are summed side by
// side (each in class order).
[[gnu::always_inline]] inline void CalmBlock(CalmPass& p, int n, const Lanes& topo4) {
  const CarryFive& k = p.k;
  const Lanes zero4 = {0.0, 0.0, 0.0, 0.0};
  const Lanes f0 = p.f;
  const Lanes f1 = f0 - k.deep * f0;
  const Lanes f2 = f1 - k.deep * f1;
  const Lanes f3 = f2 - k.deep * f2;
  const Lanes f4 = f3 - k.deep * f3;
  const double e0 = p.f5;
  const double e1 = e0 - k.deep5 * e0;
  const double e2 = e1 - k.deep5 * e1;
  const double e3 = e2 - k.deep5 * e2;
  const double e4 = e3 - k.deep5 * e3;
  double* out = p.flux + Index(n + 1, 5);
  std::memcpy(out, &f1, sizeof f1);
  out[4] = e1;
  std::memcpy(out + 5, &f2, sizeof f2);
  out[9] = e2;
  std::memcpy(out + 10, &f3, sizeof f3);
  out[14] = e3;
  std::memcpy(out + 15, &f4, sizeof f4);
  out[19] = e4;
  const Lanes l0 = zero4 + (f0 - f1) / k.dx4 * k.dt4;
  const Lanes l1 = zero4 + (f1 - f2) / k.dx4 * k.dt4;
  const Lanes l2 = zero4 + (f2 - f3) / k.dx4 * k.dt4;
  const Lanes l3 = zero4 + (f3 - f4) / k.dx4 * k.dt4;
  const Lanes in5 = {e0, e1, e2, e3};
  const Lanes out5 = {e1, e2, e3, e4};
  const Lanes l5 = zero4 + (in5 - out5) / k.dx4 * k.dt4;
  double* to = p.calmLayer + Index(n - p.calm, 5);
  std::memcpy(to, &l0, sizeof l0);
  to[4] = l5[0];
  std::memcpy(to + 5, &l1, sizeof l1);
  to[9] = l5[1];
  std::memcpy(to + 10, &l2, sizeof l2);
  to[14] = l5[2];
  std::memcpy(to + 15, &l3, sizeof l3);
  to[19] = l5[3];
  // Class c of the four nodes side by side.
  const Lanes t0 = __builtin_shufflevector(l0, l1, 0, 4, 2, 6);
  const Lanes t1 = __builtin_shufflevector(l0, l1, 1, 5, 3, 7);
  const Lanes t2 = __builtin_shufflevector(l2, l3, 0, 4, 2, 6);
  const Lanes t3 = __builtin_shufflevector(l2, l3, 1, 5, 3, 7);
  const Lanes c0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  const Lanes c1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  const Lanes c2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  const Lanes c3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  Lanes sum = zero4;
  sum = sum + c0;
  sum = sum + c1;
  sum = sum + c2;
  sum = sum + c3;
  sum = sum + l5;
  std::memcpy(p.calmThickness + (n - p.calm), &sum, sizeof sum);
  const Lanes change = zero4 + sum;
  std::memcpy(p.dH + n, &change, sizeof change);
  const Lanes bed = topo4 + change;
  std::memcpy(p.topo + n, &bed, sizeof bed);
  const Lanes sea4 = {p.sea, p.sea, p.sea, p.sea};
  p.below4 = p.below4 & (bed < sea4);
  const Lanes next4 = {p.next, p.next, p.next, p.next};
  p.belowNext4 = p.belowNext4 & (bed < next4);
  p.f = f4;
  p.f5 = e4;
}

// What the seaward pass of five classes works on.
struct SeawardFive {
  double* flux;       // node n's classes at 5 n; the flux into node S set
  double* layer;      // row j of the class thicknesses, likewise
  double* thickness;  // row j's thickness per node
  double* dH;
  double* topo;
  int S, W, nx;
  double dx, dt;
  double* calmLayer;      // where the calm nodes' classes go: layer + 5 calm
  double* calmThickness;  // and their thickness: thickness + calm
  bool calmDeep;          // every calm node lies so deep that its factor is 1
  double nextLevel;       // the wave-base level the next step will most likely seek
};

struct SeawardSearchStarts {
  int shore;     // for the shoreline after the step, at gSeaLevel
  int wavebase;  // for the next step's wave base, at SeawardFive::nextLevel
};

// Nodes S .. nx of five classes in one pass, each node's values kept in
// registers: the seaward transport (CarrySeaward's formulas), the deposit
// (Deposit's), the layer's thickness (SumClasses's) and the new topography
// (UpdateTopography's). Each node's arithmetic is exactly that of the four
// passes; the nodes of a pass depend on nothing a later node writes.
// Beyond W (the calm nodes) the topography change starts at the reset's 0,
// the thickness at the calm nodes' 0 and, kFresh, the layer at the 0 that
// a row holds before its step.
// Returns the nodes from which the shoreline after the step, and the next
// step's wave base, may be sought: calm - 1 when every calm node's new bed
// lies below the level sought, else nx.
template <bool kFresh>
[[gnu::always_inline]] inline SeawardSearchStarts CarryAndDepositFive(const SeawardFive& a) {
  double* __restrict flux = a.flux;
  double* __restrict layer = a.layer;
  double* __restrict thickness = a.thickness;
  double* __restrict dH = a.dH;
  double* __restrict topo = a.topo;
  double* __restrict calmLayer = a.calmLayer;
  double* __restrict calmThickness = a.calmThickness;
  const int S = a.S, nx = a.nx;
  const int calm = a.W + 1 > S ? a.W + 1 : S;
  CarryFive k;
  k.dx = a.dx;
  k.dt = a.dt;
  double deep[5];
  for (int c = 0; c < 5; ++c) {
    const double R = (0.0 + 1) * transportLength[c];
    deep[c] = k.dx / R;
  }
  k.deep = Lanes{deep[0], deep[1], deep[2], deep[3]};
  k.deep5 = deep[4];
  k.length = Lanes{transportLength[0], transportLength[1], transportLength[2], transportLength[3]};
  k.length5 = transportLength[4];
  k.dx4 = Lanes{k.dx, k.dx, k.dx, k.dx};
  k.dt4 = Lanes{k.dt, k.dt, k.dt, k.dt};
  const double dx = k.dx, dt = k.dt;
  Lanes f;
  std::memcpy(&f, flux + Index(S, 5), sizeof f);
  double f5 = flux[Index(S, 5) + 4];
  Lanes g;
  double g5;
  // The eroding nodes S .. W.
  for (int n = S; n < calm; ++n) {
    const double dHn = dH[n];
    CarryNode(k, topo[n] + dHn, f, f5, g, g5);
    double* out = flux + Index(n + 1, 5);
    std::memcpy(out, &g, sizeof g);
    out[4] = g5;
    double* cell = layer + Index(n, 5);
    Lanes l;
    std::memcpy(&l, cell, sizeof l);
    l = l + (f - g) / k.dx4 * k.dt4;
    const double l5 = cell[4] + (f5 - g5) / dx * dt;
    std::memcpy(cell, &l, sizeof l);
    cell[4] = l5;
    double sum = thickness[n];
    sum = sum + l[0];
    sum = sum + l[1];
    sum = sum + l[2];
    sum = sum + l[3];
    sum = sum + l5;
    thickness[n] = sum;
    const double change = dHn + sum;
    dH[n] = change;
    topo[n] = topo[n] + change;
    f = g;
    f5 = g5;
  }
  // The calm nodes W + 1 .. nx: four at a time where all four lie so deep
  // that their factor is 1 (and the layer is fresh), else one by one.
  const LaneMask all = {-1, -1, -1, -1};
  CalmPass p{k, f, f5, flux, layer, calmLayer, calmThickness, dH, topo, calm,
             gSeaLevel, all, true, a.nextLevel, all, true};
  int n = calm;
  if (kFresh && a.calmDeep) {
    for (; n + 3 <= nx; n += 4) {
      Lanes topo4;
      std::memcpy(&topo4, topo + n, sizeof topo4);
      CalmBlock(p, n, topo4);
    }
  } else if (kFresh) {
    const Lanes sea4 = {gSeaLevel, gSeaLevel, gSeaLevel, gSeaLevel};
    const Lanes zero4 = {0.0, 0.0, 0.0, 0.0};
    const Lanes deepLimit = {kDeepBed, kDeepBed, kDeepBed, kDeepBed};
    while (n + 3 <= nx) {
      Lanes topo4;
      std::memcpy(&topo4, topo + n, sizeof topo4);
      const Lanes depth4 = (topo4 + zero4) - sea4;
      const auto deep4 = depth4 < deepLimit;
      if ((deep4[0] & deep4[1] & deep4[2] & deep4[3]) != 0) {
        CalmBlock(p, n, topo4);
        n += 4;
      } else {
        CalmNode<kFresh>(p, n);
        ++n;
      }
    }
  }
  for (; n <= nx; ++n) CalmNode<kFresh>(p, n);
  const bool below = p.below && (p.below4[0] & p.below4[1] & p.below4[2] & p.below4[3]) != 0;
  const bool belowNext =
      p.belowNext && (p.belowNext4[0] & p.belowNext4[1] & p.belowNext4[2] & p.belowNext4[3]) != 0;
  return SeawardSearchStarts{below ? calm - 1 : nx, belowNext ? calm - 1 : nx};
}

// Steps since the last preparation have built rows up to this one; a row
// above it still holds the preparation's zeros.
int gHighestStep = 0;

// What the last step's seaward pass found for a landward search: the step
// the search belongs to, its level, the topography and the node seaward of
// which every bed lies below that level (step 0: nothing known).
struct SearchStart {
  int16_t step;
  double level;
  const double* topo;
  int node;
};
SearchStart gShoreSearch{0, 0.0, nullptr, 0};     // the shoreline after step `step`
SearchStart gWavebaseSearch{0, 0.0, nullptr, 0};  // the wave base of step `step`

// Where step j's search at level may start: nx unless s was noted for this
// very step, level and topography.
int SearchFrom(const SearchStart& s, int16_t j, double level) {
  const int nx = gParams.nx;
  if (j < 1 || s.step != j || s.topo != gTopo || !(s.level == level)) return nx;
  return s.node >= 0 && s.node < nx ? s.node : nx;
}

// Seaward transport, deposition and new topography of nodes S .. nx for
// five classes. level: the wave base's level, gSeaLevel - wavebase, that W
// was found with.
[[gnu::always_inline]] inline void CarrySeawardAndDepositFive(int16_t j, int S, int W, double level, double dx, double dt) {
  const int nx = gParams.nx;
  const int calm = W + 1 > S ? W + 1 : S;
  const bool fresh = j > gHighestStep;
  if (j > gHighestStep) gHighestStep = j;
  double* layer = gThGrSz[j][0];
  double* thickness = gErosionThickness[j];
  // The wave-base search passed every node beyond W below level unless it
  // stopped at nx (then W is nx - 1). Rounding keeps order, so a bed below
  // level lies no higher above sea level than level itself, and where that
  // is deeper than the bypass factor's limit, every calm node's factor is 1.
  const bool calmDeep = level - gSeaLevel < kDeepBed && gTopo[nx] < level;
  // The next step's wave-base level, as it will form it from its time
  // (it checks the level before it relies on what this pass found).
  const double nextTime = static_cast<double>(gTimePassed) + dt;
  const double nextLevel = SeaLevelAt(nextTime) - wavebase;
  const SeawardFive a{gSedFlux[0], layer, thickness, gdH, gTopo, S, W, nx, dx, dt,
                      layer + Index(calm, 5), thickness + calm, calmDeep, nextLevel};
  const SeawardSearchStarts starts = fresh ? CarryAndDepositFive<true>(a) : CarryAndDepositFive<false>(a);
  gShoreSearch = SearchStart{j, gSeaLevel, gTopo, starts.shore};
  const int16_t next = j < INT16_MAX ? static_cast<int16_t>(j + 1) : 0;
  gWavebaseSearch = SearchStart{next, nextLevel, gTopo, starts.wavebase};
}

}  // namespace

void UseWideTimeStep(int wide) { gWideStep = wide != 0; }

int WideTimeStepAvailable() {
#ifdef TARNEK_WIDE_STEP
  return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
  return 0;
#endif
}

void ForgetClearedRows() {
  gClearedStep = -1;
  gHighestStep = 0;
  gShoreSearch = SearchStart{0, 0.0, nullptr, 0};
  gWavebaseSearch = SearchStart{0, 0.0, nullptr, 0};
}

int SeawardBelowFrom(int16_t j, double level) { return SearchFrom(gShoreSearch, j, level); }

int SkipBelow(const double* topo, int n, int lowest, double level) {
  auto below = [&](int k) { return static_cast<int>(topo[k] < level); };
  while (n - 3 >= lowest && (below(n) & below(n - 1) & below(n - 2) & below(n - 3)) != 0) n -= 4;
  return n;
}

namespace {

#ifdef TARNEK_WIDE_STEP
// SkipBelow eight nodes at a time, then four.
__attribute__((target("avx2"))) int SkipBelowWide(const double* topo, int n, int lowest, double level) {
  const __m256d level4 = _mm256_set1_pd(level);
  while (n - 7 >= lowest) {
    const __m256d upper = _mm256_cmp_pd(_mm256_loadu_pd(topo + n - 3), level4, _CMP_LT_OQ);
    const __m256d lower = _mm256_cmp_pd(_mm256_loadu_pd(topo + n - 7), level4, _CMP_LT_OQ);
    if (_mm256_movemask_pd(_mm256_and_pd(upper, lower)) != 0xF) break;
    n -= 8;
  }
  return SkipBelow(topo, n, lowest, level);
}
#endif

}  // namespace

int16_t FindWavebaseNode(double level, int16_t lowest) {
  return FindWavebaseNodeIn(gTopo, level, lowest);
}

int16_t FindWavebaseNodeIn(const double* topo, double level, int16_t lowest) {
  int n = SkipBelow(topo, gParams.nx, lowest, level);
  while (n >= lowest && topo[n] < level) --n;
  if (n < lowest) n = lowest - 1;
  return ClampToInner(n);
}

namespace {

// The time step, compiled once for processors with four-lane vectors and
// once for any; Skip is the landward searches' SkipBelow for the one or
// the other.
template <int (*Skip)(const double*, int, int, double)>
[[gnu::always_inline]] inline void Step(int16_t j) {
  const ModelParameters& p = gParams;
  const int nx = p.nx;
  const int C = nGrSz;
  const double dt = p.dt;
  const double dx = p.dx;
  const double t = gTimePassed;
  // The class tables of the node arrays are each one block, node n's
  // classes at n * C; so is row j of gThGrSz.
  double* flux = gSedFlux[0];
  double* detach = gSedDetach[0];
  double* layer = gThGrSz[j][0];
  double* thickness = gErosionThickness[j];
  KeepClearedRowsFor(j, nx + 1);

  // 1. Reset of the node work arrays: the erosion factor and rate are set
  // only where the last step eroded; gdH is reset below (five classes: the
  // landward nodes; the others are all written).
  for (int n = gRatesFrom; n <= gRatesTo; ++n) {
    gSedDetachAll[n] = 0;
    gVel[n] = 0;
  }
  if (C != 5)
    for (int n = 0; n <= nx; ++n) gdH[n] = 0;

  // 2. Sea level from its sine, or from the sea-level curve in force.
  gSeaLevel = SeaLevelAt(t);

  // 3. Shoreline: the most seaward node at or above sea level.
  // 4. Wave base (at S - 1 when no node seaward of the shoreline reaches it).
  // Both searches start at nx. With the wave base's level at or below sea
  // level, every node the wave-base search passes lies below sea level too,
  // so the wave base is sought first, over all nodes, and the shoreline from
  // there.
  const double wavebaseLevel = gSeaLevel - wavebase;
  int S, W;
  if (wavebaseLevel <= gSeaLevel) {
    // The last step's seaward pass may have seen that every node beyond
    // some node lies below this level: the search starts there.
    int w = Skip(gTopo, SearchFrom(gWavebaseSearch, j, wavebaseLevel), 0, wavebaseLevel);
    while (w >= 0 && gTopo[w] < wavebaseLevel) --w;
    S = w < 0 ? w : Skip(gTopo, w, 0, gSeaLevel);
    while (S >= 0 && gTopo[S] < gSeaLevel) --S;
    S = ClampToInner(S);
    W = ClampToInner(w >= S ? w : S - 1);
  } else {
    S = Skip(gTopo, nx, 0, gSeaLevel);
    while (S >= 0 && gTopo[S] < gSeaLevel) --S;
    S = ClampToInner(S);
    W = FindWavebaseNode(wavebaseLevel, static_cast<int16_t>(S));
  }
  if (C == 5) std::fill(gdH, gdH + S, 0.0);

  // 5. Lagoon: a node at or below sea level landward of the shoreline, and
  // its landward shore M (never below node 1).
  int L = S - 1;
  while (L >= 0 && gTopo[L] > gSeaLevel) --L;
  if (L < 1) L = -1;
  int M = 0;
  if (L != -1) {
    M = L;
    while (M > 1 && gTopo[M] < gSeaLevel) --M;
  }
  gShoreNode = static_cast<int16_t>(S);
  gWavebaseNode = static_cast<int16_t>(W);
  // The reset of the fluxes of nodes 0 .. nx: the transport below writes
  // every node from S on (and the lagoon's below S), so only the landward
  // ones need clearing here, and of them those that the last step wrote.
  if (gFluxFrom < S) std::fill(flux + Index(gFluxFrom, C), flux + Index(S, C), 0.0);
  gFluxFrom = L != -1 ? M - 1 : S;
  gLagoonNode = static_cast<int16_t>(L);

  // 6. Erosion factor between shoreline and wave base:
  // gVel = ((max(z, z_W) - z_W) / wavebase)^3, and the erosion rate from it.
  // Elsewhere both stay at the 0 of the reset.
  for (int n = S; n <= W; ++n) {
    const double z = gTopo[W] > gTopo[n] ? gTopo[W] : gTopo[n];
    gVel[n] = PowerThree((z - gTopo[W]) / wavebase);
  }
  for (int n = S; n <= W; ++n) gSedDetachAll[n] = kErosionRate * gVel[n];
  gRatesFrom = S;
  gRatesTo = W;

  // 7. Shoreface erosion. Seaward of the wave base the erosion factor is 0,
  // so nothing erodes there: no class is set free, layer j starts empty and
  // the topography does not drop (gSedDetachAll and gdH keep the reset's 0).
  if (C == 5)
    for (int n = S; n <= W; ++n) ErodeNode<5>(j, n);
  else
    for (int n = S; n <= W; ++n) ErodeNode<0>(j, n);
  // What earlier steps set free there is cleared (beyond gDetachEnd they
  // set nothing free).
  const int calm = W + 1 > S ? W + 1 : S;  // first node that does not erode
  const int detachEnd = std::min(gDetachEnd, nx + 1);
  if (calm < detachEnd) std::fill(detach + Index(calm, C), detach + Index(detachEnd, C), 0.0);
  gDetachEnd = calm;
  if (C != 5) std::fill(thickness + calm, thickness + nx + 1, 0.0);  // five: in the seaward pass

  // 8. Sediment budget of the eroded shoreface (the calm nodes would add
  // dx * 0 = +0 each, which leaves every sum as it is).
  double B[kMaxGrainClasses];
  if (C == 5)
    SumBudget<5>(B, detach, S, W, C, dx);
  else
    SumBudget<0>(B, detach, S, W, C, dx);

  // 9. External supply (sine or supply curve), the same share for every class.
  double s[kMaxGrainClasses];
  const double supply = SupplyAt(t);
  double added = 0;
  for (int c = 0; c < C; ++c) {
    s[c] = supply * (1.0 / C);
    if (!(s[c] >= kThreshold)) s[c] = 0;
    B[c] = B[c] + s[c];
    added = added + s[c];
  }
  gSupply = added;

  // 10. Landward transport into the lagoon, with half the transport length;
  // what reaches node M - 1 leaves the model.
  if (L != -1) {
    for (int c = 0; c < C; ++c) {
      gSedFlux[S - 1][c] = kLagoonShare * B[c];
      B[c] = kSeaShare * B[c];
    }
    for (int n = S - 1; n >= M; --n) {
      const double factor = BypassFactor(gTopo[n]);
      const double* in = gSedFlux[n];
      double* out = gSedFlux[n - 1];
      for (int c = 0; c < C; ++c) {
        const double R = factor * 0.5 * transportLength[c];
        out[c] = in[c] - (dx / R) * in[c];
      }
    }
    for (int n = S - 1; n >= M; --n)
      for (int c = 0; c < C; ++c)
        gThGrSz[j][n][c] = gThGrSz[j][n][c] + (gSedFlux[n][c] - gSedFlux[n - 1][c]) / dx * dt;
    for (int n = S - 1; n >= M; --n)
      for (int c = 0; c < C; ++c) gErosionThickness[j][n] = gErosionThickness[j][n] + gThGrSz[j][n][c];
  }

  // 11. Seaward transport: each node keeps dx / R of the passing flux; the
  // flux beyond nx leaves the model.
  // 12. Seaward deposition of layer j: first every class of every node,
  // then each node's thickness as the sum of its classes.
  // 13. New topography.
  // (Five classes: the three for each node in turn, in one pass.)
  for (int c = 0; c < C; ++c) flux[Index(S, C) + static_cast<size_t>(c)] = B[c];
  if (C == 5) {
    CarrySeawardAndDepositFive(j, S, W, wavebaseLevel, dx, dt);
    UpdateTopography(gdH, gTopo, thickness, S);
  } else {
    gShoreSearch.step = 0;
    gWavebaseSearch.step = 0;
    CarrySeaward(flux, S, nx, C, dx);
    Deposit(layer, flux, Index(S, C), Index(nx + 1, C), Index(1, C), dx, dt);
    SumClasses<0>(thickness, layer, S, nx, C);
    UpdateTopography(gdH, gTopo, thickness, nx + 1);
  }

  // 14. Facies of layer j by zone; later rules overwrite earlier ones.
  uint8_t* facies = gFacies[j];
  if (L != -1) {
    for (int n = M; n <= L - 1; ++n) facies[n] = FaciesLagoon;
    for (int n = L; n <= S; ++n) facies[n] = FaciesBarrier;
  } else {
    facies[S] = FaciesBarrier;
    facies[S - 1] = FaciesBarrier;
  }
  const int mid = S + (W - S) / 2;
  for (int n = S + 1; n <= mid - 1; ++n) facies[n] = FaciesUpperShoreface;
  for (int n = mid; n <= W - 1; ++n) facies[n] = FaciesLowerShoreface;
  for (int n = W; n <= nx; ++n) facies[n] = FaciesShelf;

}

#ifdef TARNEK_WIDE_STEP
__attribute__((target("avx2"))) void StepWide(int16_t j) { Step<SkipBelowWide>(j); }
#endif
void StepNarrow(int16_t j) { Step<SkipBelow>(j); }

}  // namespace

void AdvanceTimeStep(int16_t j) {
  AwaitClearedRows(j);  // row j is written as cleared (a kept set's rows are cleared by the run)
#ifdef TARNEK_WIDE_STEP
  static const bool available = __builtin_cpu_supports("avx2");
  if (available && gWideStep) return StepWide(j);
#endif
  StepNarrow(j);
}
