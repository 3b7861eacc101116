// One time step of the barrier-coast model. Every formula is evaluated in
// the order written below, left to right in double precision, and every sum
// runs in the order of its node or class range, so that a run is
// bit-identical in every build.
#include "model/timestep.h"

#include <cmath>

#include "model/curves.h"
#include "model/parameters.h"
#include "model/power.h"
#include "model/state.h"
#include "model/steprecord.h"

int16_t gShoreNode = 1;
int16_t gWavebaseNode = 1;
int16_t gLagoonNode = -1;

namespace {

constexpr double kErosionRate = 0.00021;       // m per time unit where gVel is 1
constexpr double kLagoonShare = 0.25;          // share of the budget into the lagoon
constexpr double kSeaShare = 0.75;             // share left for the sea when there is a lagoon
constexpr double kBypassScale = 0.2;           // depth scale and offset of the bypass exponent
constexpr double kBypassCap = 10;              // upper cap of the bypass exponent x
constexpr double kBypassFactor = 7.0;          // factor of x in the exponent
constexpr double kBypassBase = 2.71828283;     // base of the bypass power (9 digits)
constexpr double kThreshold = 1e-5;            // smallest erosion depth, layer, supply that counts

int16_t ClampToInner(int n) {
  const int nx = gParams.nx;
  if (n > nx - 1) n = nx - 1;
  if (n < 1) n = 1;
  return static_cast<int16_t>(n);
}

// Bypass exponent x = (z - sea level) / 0.2 - 0.2, at most 10; the
// transport length of a class is (base^(7 x) + 1) times its plain length.
double BypassPower(double z) {
  double x = (z - gSeaLevel) / kBypassScale - kBypassScale;
  if (x > kBypassCap) x = kBypassCap;
  const double exponent = kBypassFactor * x;
  // Far below sea level the power is below the smallest double (base^-800
  // is about 1e-348) and pow returns exactly 0: skip the call.
  if (exponent < -800) return 0;
  return Power(kBypassBase, exponent);
}

// Step 7 at node n: erode depth E = dt * gSedDetachAll[n] back through the
// layers below row j; the classes set free become gSedDetach[n].
void ErodeNode(int16_t j, int n) {
  const int C = nGrSz;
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
  int l = 1;
  while (E > cum) {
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
  if (gErosionThickness[partial][n] >= kThreshold)
    r = (cum - E) / gErosionThickness[partial][n];
  else
    r = 0;
  double eroded = E;
  if (r < 0) {
    r = 0;
    eroded = cum;
  }

  for (int m = 0; m < k; ++m) {
    gErosionThickness[j - m][n] = 0;
    gFacies[j - m][n] = FaciesEroded;
    for (int c = 0; c < C; ++c) gThGrSz[j - m][n][c] = 0;
  }
  gErosionThickness[partial][n] = gErosionThickness[partial][n] * r;
  double* rest = gThGrSz[partial][n];
  for (int c = 0; c < C; ++c) rest[c] = rest[c] * r;

  for (int c = 0; c < C; ++c) gSedDetach[n][c] = (A[c] - rest[c]) / dt;
  gdH[n] = -eroded;
}

}  // namespace

int16_t FindWavebaseNode(double level, int16_t lowest) {
  int n = gParams.nx;
  while (n >= lowest && gTopo[n] < level) --n;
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

  // 1. Reset of the node work arrays.
  for (int n = 0; n <= nx; ++n) {
    gSedDetachAll[n] = 0;
    gVel[n] = 0;
    gdH[n] = 0;
    for (int c = 0; c < C; ++c) gSedFlux[n][c] = 0;
  }

  // 2. Sea level from its sine, or from the sea-level curve in force.
  gSeaLevel = SeaLevelAt(t);

  // 3. Shoreline: the most seaward node at or above sea level.
  int S = nx;
  while (S >= 0 && gTopo[S] < gSeaLevel) --S;
  S = ClampToInner(S);

  // 4. Wave base.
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
  gLagoonNode = static_cast<int16_t>(L);

  // 6. Erosion factor between shoreline and wave base:
  // gVel = ((max(z, z_W) - z_W) / wavebase)^3, and the erosion rate from it.
  for (int n = 0; n <= nx; ++n) {
    if (n < S || n > W) {
      gVel[n] = 0;
    } else {
      const double z = gTopo[W] > gTopo[n] ? gTopo[W] : gTopo[n];
      gVel[n] = Power((z - gTopo[W]) / wavebase, 3.0);
    }
  }
  for (int n = S; n <= nx; ++n) gSedDetachAll[n] = kErosionRate * gVel[n];

  // 7. Shoreface erosion.
  for (int n = S; n <= nx; ++n) ErodeNode(j, n);

  // 8. Sediment budget of the eroded shoreface.
  double B[kMaxGrainClasses];
  for (int c = 0; c < C; ++c) {
    B[c] = 0;
    for (int n = S; n <= nx; ++n) B[c] = B[c] + dx * gSedDetach[n][c];
  }

  // 9. External supply (sine or supply curve), the same share for every class.
  double s[kMaxGrainClasses];
  const double supply = SupplyAt(t);
  for (int c = 0; c < C; ++c) {
    s[c] = supply * (1.0 / C);
    if (!(s[c] >= kThreshold)) s[c] = 0;
    B[c] = B[c] + s[c];
  }

  // 10. Landward transport into the lagoon, with half the transport length;
  // what reaches node M - 1 leaves the model.
  if (L != -1) {
    for (int c = 0; c < C; ++c) {
      gSedFlux[S - 1][c] = kLagoonShare * B[c];
      B[c] = kSeaShare * B[c];
    }
    for (int n = S - 1; n >= M; --n) {
      const double power = BypassPower(gTopo[n]);
      const double* in = gSedFlux[n];
      double* out = gSedFlux[n - 1];
      for (int c = 0; c < C; ++c) {
        const double R = (power + 1) * 0.5 * transportLength[c];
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
  for (int c = 0; c < C; ++c) gSedFlux[S][c] = B[c];
  for (int n = S; n <= nx; ++n) {
    const double power = BypassPower(gTopo[n] + gdH[n]);
    const double* in = gSedFlux[n];
    double* out = gSedFlux[n + 1];
    for (int c = 0; c < C; ++c) {
      const double R = (power + 1) * transportLength[c];
      out[c] = in[c] - (dx / R) * in[c];
    }
  }

  // 12. Seaward deposition of layer j (each node's thickness depends only on
  // its own classes, so the two passes of the sum can share one loop).
  for (int n = S; n <= nx; ++n) {
    double* classes = gThGrSz[j][n];
    for (int c = 0; c < C; ++c)
      classes[c] = classes[c] + (gSedFlux[n][c] - gSedFlux[n + 1][c]) / dx * dt;
    for (int c = 0; c < C; ++c) gErosionThickness[j][n] = gErosionThickness[j][n] + classes[c];
  }

  // 13. New topography.
  for (int n = 0; n <= nx; ++n) {
    gdH[n] = gdH[n] + gErosionThickness[j][n];
    gTopo[n] = gTopo[n] + gdH[n];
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

  RecordTimeStep(j, gSeaLevel);
}
