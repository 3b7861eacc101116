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
#include <vector>

#include "model/curves.h"
#include "model/parameters.h"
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
  if (depth < -1.2) return 1.0;
  double x = depth / kBypassScale - kBypassScale;
  if (x > kBypassCap) x = kBypassCap;
  const double exponent = kBypassFactor * x;
  return Power(kBypassBase, exponent) + 1;
}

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

void KeepClearedRowsFor(int16_t j, int nodes) {
  if (j == gClearedStep + 1 && gCleared.size() == static_cast<size_t>(nodes)) {
    gClearedStep = j;
    return;
  }
  gCleared.assign(static_cast<size_t>(nodes), ClearedRows{0, -1});
  gClearedStep = j;
  gDetachEnd = nodes;
}

// Shoreface erosion at node n: erode depth E = dt * gSedDetachAll[n] back
// through the layers below row j; the classes set free become gSedDetach[n].
// K: the number of classes when fixed at compile time (5, the usual), else 0.
template <int K>
void ErodeNode(int16_t j, int n) {
  const int C = K > 0 ? K : nGrSz;
  const double dt = gParams.dt;
  double A[kMaxGrainClasses];
  for (int c = 0; c < C; ++c) A[c] = 0;
  double cum = 0;
  const double E = dt * gSedDetachAll[n];

  if (E <= kThreshold) {
    gSedDetachAll[n] = 0;
    for (int c = 0; c < C; ++c) gSedDetach[n][c] = 0;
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
    const double* classes = gThGrSz[j - l][n];
    for (int c = 0; c < C; ++c) {
      A[c] = A[c] + classes[c];
      cum = cum + classes[c];
    }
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
    for (int c = 0; c < C; ++c) gThGrSz[j - m][n][c] = 0;
  }
  gErosionThickness[partial][n] = gErosionThickness[partial][n] * r;
  double* rest = gThGrSz[partial][n];
  for (int c = 0; c < C; ++c) rest[c] = rest[c] * r;

  for (int c = 0; c < C; ++c) gSedDetach[n][c] = (A[c] - rest[c]) / dt;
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

// The same for five classes, the passing flux kept in registers from one
// node to the next.
void CarrySeaward5(double* flux, int S, int nx, double dx) {
  double deep[5];
  for (int c = 0; c < 5; ++c) {
    const double R = (0.0 + 1) * transportLength[c];
    deep[c] = dx / R;
  }
  const double* first = flux + Index(S, 5);
  double f0 = first[0], f1 = first[1], f2 = first[2], f3 = first[3], f4 = first[4];
  for (int n = S; n <= nx; ++n) {
    const double factor = BypassFactor(gTopo[n] + gdH[n]);
    double* out = flux + Index(n + 1, 5);
    if (factor == 1.0) {
      f0 = f0 - deep[0] * f0;
      f1 = f1 - deep[1] * f1;
      f2 = f2 - deep[2] * f2;
      f3 = f3 - deep[3] * f3;
      f4 = f4 - deep[4] * f4;
    } else {
      f0 = f0 - (dx / (factor * transportLength[0])) * f0;
      f1 = f1 - (dx / (factor * transportLength[1])) * f1;
      f2 = f2 - (dx / (factor * transportLength[2])) * f2;
      f3 = f3 - (dx / (factor * transportLength[3])) * f3;
      f4 = f4 - (dx / (factor * transportLength[4])) * f4;
    }
    out[0] = f0;
    out[1] = f1;
    out[2] = f2;
    out[3] = f3;
    out[4] = f4;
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

}  // namespace

void ForgetClearedRows() { gClearedStep = -1; }

int SkipBelow(const double* topo, int n, int lowest, double level) {
  auto below = [&](int k) { return static_cast<int>(topo[k] < level); };
  while (n - 3 >= lowest && (below(n) & below(n - 1) & below(n - 2) & below(n - 3)) != 0) n -= 4;
  return n;
}

int16_t FindWavebaseNode(double level, int16_t lowest) {
  return FindWavebaseNodeIn(gTopo, level, lowest);
}

int16_t FindWavebaseNodeIn(const double* topo, double level, int16_t lowest) {
  int n = SkipBelow(topo, gParams.nx, lowest, level);
  while (n >= lowest && topo[n] < level) --n;
  if (n < lowest) n = lowest - 1;
  return ClampToInner(n);
}

void AdvanceTimeStep(int16_t j) {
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

  // 1. Reset of the node work arrays.
  for (int n = 0; n <= nx; ++n) {
    gSedDetachAll[n] = 0;
    gVel[n] = 0;
    gdH[n] = 0;
  }

  // 2. Sea level from its sine, or from the sea-level curve in force.
  gSeaLevel = SeaLevelAt(t);

  // 3. Shoreline: the most seaward node at or above sea level.
  int S = nx;
  S = SkipBelow(gTopo, S, 0, gSeaLevel);
  while (S >= 0 && gTopo[S] < gSeaLevel) --S;
  S = ClampToInner(S);

  // 4. Wave base (at S - 1 when no node seaward of the shoreline reaches it).
  const int W = FindWavebaseNode(gSeaLevel - wavebase, static_cast<int16_t>(S));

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
  // ones need clearing here.
  std::fill(flux, flux + Index(S, C), 0.0);
  gLagoonNode = static_cast<int16_t>(L);

  // 6. Erosion factor between shoreline and wave base:
  // gVel = ((max(z, z_W) - z_W) / wavebase)^3, and the erosion rate from it.
  // Elsewhere both stay at the 0 of the reset.
  for (int n = S; n <= W; ++n) {
    const double z = gTopo[W] > gTopo[n] ? gTopo[W] : gTopo[n];
    gVel[n] = Power((z - gTopo[W]) / wavebase, 3.0);
  }
  for (int n = S; n <= W; ++n) gSedDetachAll[n] = kErosionRate * gVel[n];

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
  std::fill(thickness + calm, thickness + nx + 1, 0.0);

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
  for (int c = 0; c < C; ++c) flux[Index(S, C) + static_cast<size_t>(c)] = B[c];
  if (C == 5)
    CarrySeaward5(flux, S, nx, dx);
  else
    CarrySeaward(flux, S, nx, C, dx);

  // 12. Seaward deposition of layer j: first every class of every node,
  // then each node's thickness as the sum of its classes.
  Deposit(layer, flux, Index(S, C), Index(nx + 1, C), Index(1, C), dx, dt);
  if (C == 5)
    SumClasses<5>(thickness, layer, S, nx, C);
  else
    SumClasses<0>(thickness, layer, S, nx, C);

  // 13. New topography.
  UpdateTopography(gdH, gTopo, thickness, nx + 1);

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
