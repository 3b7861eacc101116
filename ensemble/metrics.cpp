// Member metrics from the model arrays. Until the section-summary library
// gives them, net-to-gross and the net-cell statistics are computed here:
// every cell of layers 1 .. nframes-1 at least 1e-5 m thick counts (the
// base layer does not); net means sand, a median grain size of at least
// 62.5 micrometres (the sand-silt boundary); means and P50 are weighted by
// cell thickness (each cell is dx wide).
#include "ensemble/metrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

namespace {

constexpr double kSandMedian = 62.5;   // micrometres, sand-silt boundary
constexpr double kAbsentBelow = 1e-5;  // m, thinner cells count as absent

const std::vector<const char*> kNames = {
    "net_to_gross",    "pore_volume",     "mean_porosity",    "p50_porosity",
    "mean_permeability", "p50_permeability", "shoreline_travel", "lagoon_steps",
};
const char* const kTitles[] = {
    "net-to-gross (fraction)",
    "net pore volume (m3 per m of coast)",
    "mean porosity of net cells (fraction)",
    "P50 porosity of net cells (fraction)",
    "mean permeability of net cells (mD)",
    "P50 permeability of net cells (mD)",
    "shoreline travel, seaward (m)",
    "time steps with a lagoon",
};

// The value at which the thickness-weighted cumulative share reaches one half.
double WeightedMedian(std::vector<std::pair<double, double>>& valueWeight) {
  if (valueWeight.empty()) return NAN;
  std::sort(valueWeight.begin(), valueWeight.end());
  double total = 0;
  for (const auto& vw : valueWeight) total += vw.second;
  double cumulative = 0;
  for (const auto& vw : valueWeight) {
    cumulative += vw.second;
    if (cumulative >= 0.5 * total) return vw.first;
  }
  return valueWeight.back().first;
}

}  // namespace

const std::vector<const char*>& MetricNames() { return kNames; }

const char* MetricTitle(int metric) { return kTitles[metric]; }

int FindMetric(const std::string& name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<int>(i);
  return -1;
}

void ResetStepTrack(StepTrack& track) { track = StepTrack{}; }

void TrackTimeStep(StepTrack& track) {
  if (track.steps == 0) track.firstShoreNode = gShoreNode;
  track.lastShoreNode = gShoreNode;
  if (gLagoonNode != -1) ++track.lagoonSteps;
  ++track.steps;
}

std::vector<double> ComputeMemberMetrics(const StepTrack& track) {
  const ModelParameters& p = gParams;
  double gross = 0, net = 0, pore = 0, poroSum = 0, permSum = 0;
  std::vector<std::pair<double, double>> poro, perm;
  for (int f = 1; f < p.nframes; ++f) {
    for (int n = 0; n <= p.nx; ++n) {
      const double t = gErosionThickness[f][n];
      if (!(t >= kAbsentBelow)) continue;
      gross += t;
      if (!(gMedian[f][n] >= kSandMedian)) continue;
      net += t;
      pore += t * p.dx * gPoro[f][n];
      poroSum += t * gPoro[f][n];
      permSum += t * gPerm[f][n];
      poro.push_back({gPoro[f][n], t});
      perm.push_back({gPerm[f][n], t});
    }
  }
  std::vector<double> m(kNames.size(), NAN);
  if (gross > 0) m[0] = net / gross;
  m[1] = pore;
  if (net > 0) {
    m[2] = poroSum / net;
    m[3] = WeightedMedian(poro);
    m[4] = permSum / net;
    m[5] = WeightedMedian(perm);
  }
  if (track.steps > 0) m[6] = static_cast<double>(track.lastShoreNode - track.firstShoreNode) * p.dx;
  m[7] = track.lagoonSteps;
  return m;
}
