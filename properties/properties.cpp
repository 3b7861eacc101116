// Reservoir properties from the grain-size mix of a cell.
//
// The class diameters go onto the phi scale; the class fractions form a
// cumulative curve over the phi class boundaries. Quartiles read from it by
// linear interpolation give a Trask-type sorting coefficient So, and
// porosity = 0.01 * 10^(1.643 - 0.5624 L + 0.3926 L^2) with L = log10 So.
// A least-squares line through the logit of the curve gives the median phi
// mu and a standard deviation sigma; permeability follows from
// Kozeny-Carman, K = phi^3 / (72 * 4.3 * (1 - phi)^2), times the squared
// median diameter lowered for poor sorting, 10^8 K e^E with
// E = -((sigma ln 2)^2 + 2 mu ln 2).
#include "properties/properties.h"

#include <cmath>
#include <cstring>

#include "model/parameters.h"
#include "model/power.h"
#include "model/runcontrol.h"
#include "model/state.h"

namespace {

constexpr double kFloor = 1e-5;       // fraction floor, first cumulative point, empty cell
constexpr double kCeiling = 0.99999;  // sentinel and upper clamp of the curve
constexpr double kEmptyPermeability = 1e-6;

// Working storage, reused by every cell; one set per thread, so that
// disjoint columns can be computed in parallel.
thread_local double gFractions[kMaxGrainClasses];       // fractions of the current cell
thread_local double gBoundary[kMaxGrainClasses + 2];    // B[0 .. n], phi class boundaries
thread_local double gCumulative[kMaxGrainClasses + 2];  // C[0 .. n + 1], curve, then its logit

// The boundaries depend only on the diameters: they are rebuilt only when
// the diameters differ from those of the last call (the same arithmetic,
// done once per run instead of once per cell). So are the boundary sums of
// the fit over the inner boundaries 1 .. n - 1, the usual range.
thread_local double gBoundaryDiameters[kMaxGrainClasses];
thread_local int gBoundaryCount = 0;
thread_local double gInnerSumX = 0;   // sum of B[k], k = 1 .. n - 1, in that order
thread_local double gInnerSumXX = 0;  // sum of B[k]^2

void BuildBoundaries(int n, const double* d) {
  if (n == gBoundaryCount && std::memcmp(d, gBoundaryDiameters, sizeof(double) * static_cast<size_t>(n)) == 0) return;
  double phi[kMaxGrainClasses] = {};
  for (int k = 0; k < n; ++k) phi[k] = -std::log(0.001 * d[k]) / std::log(2.0);
  gBoundary[0] = phi[0] - (phi[1] - phi[0]) / 2;
  for (int k = 1; k <= n - 1; ++k) gBoundary[k] = phi[k - 1] + (phi[k] - phi[k - 1]) / 2;
  gBoundary[n] = phi[n - 1] + (phi[n - 1] - phi[n - 2]) / 2;
  gInnerSumX = 0;
  gInnerSumXX = 0;
  for (int k = 1; k <= n - 1; ++k) {
    gInnerSumX = gInnerSumX + gBoundary[k];
    gInnerSumXX = gInnerSumXX + Power(gBoundary[k], 2.0);
  }
  std::memcpy(gBoundaryDiameters, d, sizeof(double) * static_cast<size_t>(n));
  gBoundaryCount = n;
}

// Phi where the cumulative curve C reaches p, by linear interpolation.
double Quartile(double p) {
  const double* B = gBoundary;
  const double* C = gCumulative;
  int j = 0;
  while (C[j] < p) ++j;  // C[n + 1] is the sentinel
  const double s = (C[j] - C[j - 1]) / (B[j] - B[j - 1]);
  const double t = C[j - 1] - s * B[j - 1];
  return (p - t) / s;
}

}  // namespace

void ComputeCellProperties(int n, const double* diameters, double* fractions, double* median,
                           double* sorting, double* porosity, double* permeability) {
  if (n < 2 || n > kMaxGrainClasses) return;
  BuildBoundaries(n, diameters);
  const double* B = gBoundary;
  double* C = gCumulative;

  // Every class contributes, so the curve rises strictly.
  for (int k = 0; k < n; ++k)
    if (fractions[k] <= kFloor) fractions[k] = kFloor;

  C[0] = kFloor;
  for (int k = 1; k <= n; ++k) C[k] = C[k - 1] + fractions[k - 1];
  C[n + 1] = kCeiling;

  double M = C[1];
  for (int k = 2; k <= n; ++k)
    if (C[k] > M) M = C[k];
  for (int k = 1; k <= n; ++k) C[k] = C[k] / (M + kFloor);

  const double phi25 = Quartile(0.25);
  const double phi75 = Quartile(0.75);
  const double So = std::sqrt(phi75 / phi25);
  const double L = std::log10(So);
  const double poro = 0.01 * Power(10.0, 1.643 - 0.5624 * L + 0.3926 * PowerTwo(L));

  // Trim leading points at the floor and trailing points at the ceiling.
  int a = 0;
  for (int k = 0; k <= n - 1; ++k) {
    if (C[k] > kFloor) continue;
    if (C[k + 1] > kFloor) break;
    a = k + 1;
  }
  C[a] = kFloor;
  int e = n + 1;
  for (int k = n + 1; k >= a; --k) {
    if (C[k] < kCeiling) continue;
    if (C[k - 1] < kCeiling) break;
    e = k - 1;
  }
  C[e] = kCeiling;

  // Logit of the curve. The end points a and e are set to the clamps and
  // take no part in the fit, so only the inner points are transformed.
  for (int k = a + 1; k <= e - 1; ++k) C[k] = std::log(C[k] / (1 - C[k]));

  // Least-squares line of the logit against the boundaries.
  const int N = e - a - 1;
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int k = a + 1; k <= e - 1; ++k) {
    sy = sy + C[k];
    sxy = sxy + B[k] * C[k];
  }
  if (a == 0 && e == n) {
    sx = gInnerSumX;
    sxx = gInnerSumXX;
  } else {
    for (int k = a + 1; k <= e - 1; ++k) {
      sx = sx + B[k];
      sxx = sxx + PowerTwo(B[k]);
    }
  }
  const double b = (N * sxy - sx * sy) / (N * sxx - sx * sx);
  const double c = (sy - b * sx) / N;

  double mu = -c / b;
  double sigma = std::log(3.0) / (0.6745 * b);
  if (sigma < 1e-5 || std::isnan(sigma)) sigma = 1;

  const double ln2 = std::log(2.0);
  const double K = PowerThree(poro) / (72 * 4.3 * PowerTwo(kCeiling - poro));
  double E = -(PowerTwo(sigma * ln2) + 2 * mu * ln2);
  if (E > 10) E = 10;
  const double perm = 1e8 * K * std::exp(E);

  // The median is clamped after the permeability, which uses mu as fitted.
  if (mu > 10)
    mu = 10;
  else if (mu < -4 || std::isnan(mu))
    mu = -4;

  *median = 1000 * Power(2.0, -mu);
  *sorting = sigma;
  *porosity = poro;
  *permeability = perm;
}

namespace {

// What a column carries from one cell up to the next: the median and
// sorting of the nearest non-empty cell below.
struct ColumnMemory {
  double median, sorting;
  int haveBelow;
};

// The median and sorting of an empty cell with no non-empty cell below it
// (the substrate is gone): those of the substrate's mix, equal parts of
// every class as the base layer is laid down.
void SubstrateValues(double& median, double& sorting) {
  const int C = nGrSz;
  double mix[kMaxGrainClasses], p, k;
  for (int j = 0; j < C; ++j) mix[j] = 1.0 / C;
  ComputeCellProperties(C, gGrSz, mix, &median, &sorting, &p, &k);
}

// Cell (i, node): 1 with its four values when it is not empty (class sum
// above 1e-5), else 0 with porosity 0 and permeability 1e-6 stored.
int ComputeFilledCell(int i, int node) {
  const int C = nGrSz;
  const double* th = gThGrSz[i][node];
  double S = 0;
  for (int j = 0; j < C; ++j) S = S + th[j];
  if (!(S > kFloor)) {  // the fractions of an empty cell are never used
    gPerm[i][node] = kEmptyPermeability;
    gPoro[i][node] = 0;
    return 0;
  }
  for (int j = 0; j < C; ++j) gFractions[j] = th[j] / S;
  double median, sorting, porosity, permeability;
  ComputeCellProperties(C, gGrSz, gFractions, &median, &sorting, &porosity, &permeability);
  gPerm[i][node] = permeability;
  gPoro[i][node] = porosity;
  gMedian[i][node] = median;
  gSorting[i][node] = sorting;
  return 1;
}

// Cell (i, node). An empty cell gets porosity 0, permeability 1e-6 and the
// median and sorting of the nearest non-empty cell below (the substrate's
// mix with none below).
void ComputeCell(int i, int node, ColumnMemory& memory) {
  if (ComputeFilledCell(i, node)) {
    memory.median = gMedian[i][node];
    memory.sorting = gSorting[i][node];
    memory.haveBelow = 1;
    return;
  }
  if (!memory.haveBelow) {
    SubstrateValues(memory.median, memory.sorting);
    memory.haveBelow = 1;
  }
  gMedian[i][node] = memory.median;
  gSorting[i][node] = memory.sorting;
}

}  // namespace

void ComputeColumnProperties(int16_t node) {
  if (!gArraysAllocated || node < 0 || node > gParams.nx) return;
  ColumnMemory memory{0, 0, 0};
  for (int i = 0; i < gParams.nframes; ++i) ComputeCell(i, node, memory);
}

void ComputeColumnsProperties(int16_t first, int16_t last) {
  if (!gArraysAllocated) return;
  if (first < 0) first = 0;
  if (last > gParams.nx) last = static_cast<int16_t>(gParams.nx);
  constexpr int kBlock = 64;  // columns worked together
  ColumnMemory memory[kBlock];
  for (int start = first; start <= last; start += kBlock) {
    const int end = start + kBlock - 1 < last ? start + kBlock - 1 : last;
    for (int n = start; n <= end; ++n) memory[n - start] = ColumnMemory{0, 0, 0};
    for (int i = 0; i < gParams.nframes; ++i)
      for (int n = start; n <= end; ++n) ComputeCell(i, n, memory[n - start]);
  }
}

void ComputeRowsProperties(int first, int end) {
  if (!gArraysAllocated) return;
  if (first < 0) first = 0;
  if (end > gParams.nframes) end = gParams.nframes;
  for (int i = first; i < end; ++i)
    for (int n = 0; n <= gParams.nx; ++n) ComputeFilledCell(i, n);
}

// An empty cell is one the first pass gave porosity 0: a non-empty cell's
// porosity is 0.01 * 10^x with x = 1.643 - 0.5624 L + 0.3926 L^2 >= 1.44,
// or not a number, never 0.
void CompleteEmptyCells(int first, int end) {
  if (!gArraysAllocated) return;
  if (first < 0) first = 0;
  if (end > gParams.nx + 1) end = gParams.nx + 1;
  if (first >= end || gParams.nframes < 1) return;
  double substrateMedian = 0, substrateSorting = 0;
  int haveSubstrate = 0;
  for (int n = first; n < end; ++n) {
    if (gPoro[0][n] != 0) continue;
    if (!haveSubstrate) {
      SubstrateValues(substrateMedian, substrateSorting);
      haveSubstrate = 1;
    }
    gMedian[0][n] = substrateMedian;
    gSorting[0][n] = substrateSorting;
  }
  for (int i = 1; i < gParams.nframes; ++i) {
    const double* poro = gPoro[i];
    double* median = gMedian[i];
    double* sorting = gSorting[i];
    const double* medianBelow = gMedian[i - 1];
    const double* sortingBelow = gSorting[i - 1];
    for (int n = first; n < end; ++n) {
      if (poro[n] != 0) continue;
      median[n] = medianBelow[n];
      sorting[n] = sortingBelow[n];
    }
  }
}

int CellIsEmpty(int f, int node) {
  const double* th = gThGrSz[f][node];
  double S = 0;
  for (int j = 0; j < nGrSz; ++j) S = S + th[j];
  return S > kFloor ? 0 : 1;
}

void InstallPropertyPasses() {
  SetPropertyPass(ComputeColumnsProperties);
  SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
}
