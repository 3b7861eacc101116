// Member metrics from the section summary. Net means sand (median grain
// size at least 62.5 micrometres); volumes are per metre of coast; means
// and P50 are weighted by volume over the net cells. The shoreline travel
// is the move of the shoreline from the initial topography to the last
// time line (m, seaward positive), from the trajectory the summary gives.
#include "ensemble/metrics.h"

#include <cmath>

#include "analysis/summary.h"
#include "model/timestep.h"

namespace {

const char* const kNames[] = {
    "net_to_gross",     "pore_volume",      "net_pore_volume",  "mean_porosity",   "p50_porosity",
    "mean_permeability", "p50_permeability", "sand_bodies",      "wells_connected", "shoreline_travel",
    "lagoon_steps",     "fopt",             "recovery_factor",
};
constexpr int kFlowMetrics = 2;  // the last two
const char* const kTitles[] = {
    "net-to-gross (fraction)",
    "pore volume (m3 per m of coast)",
    "net pore volume (m3 per m of coast)",
    "mean porosity of net cells (fraction)",
    "P50 porosity of net cells (fraction)",
    "mean permeability of net cells (mD)",
    "P50 permeability of net cells (mD)",
    "sand bodies (count)",
    "first and third well connected (0 or 1)",
    "shoreline travel, seaward (m)",
    "time steps with a lagoon (count)",
    "cumulative oil produced, FOPT (sm3)",
    "recovery factor (fraction)",
};

}  // namespace

std::vector<const char*> MetricNames(int withFlow) {
  const int count = static_cast<int>(std::size(kNames)) - (withFlow ? 0 : kFlowMetrics);
  return std::vector<const char*>(kNames, kNames + count);
}

const char* MetricTitle(int metric) { return kTitles[metric]; }

int FindMetric(const std::string& name, int withFlow) {
  const std::vector<const char*> names = MetricNames(withFlow);
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

void ResetStepTrack(StepTrack& track) { track = StepTrack{}; }

void TrackTimeStep(StepTrack& track) {
  if (gLagoonNode != -1) ++track.lagoonSteps;
  ++track.steps;
}

std::vector<double> ComputeMemberMetrics(const StepTrack& track) {
  std::vector<double> m(MetricNames(0).size(), NAN);
  SectionSummary s;
  if (!ComputeSectionSummary(SummaryOptions{}, s)) return m;
  const bool hasGross = s.gross.bulk > 0, hasNet = s.gross.netBulk > 0;
  if (hasGross) m[0] = s.ntg;
  m[1] = s.gross.pore;
  m[2] = s.gross.netPore;
  if (hasNet) {
    m[3] = s.porosity.mean;
    m[4] = s.porosity.p50;
    m[5] = s.permeability.mean;
    m[6] = s.permeability.p50;
  }
  m[7] = s.sandBodies;
  m[8] = s.wellsConnected;
  if (s.steps.size() >= 2) m[9] = s.steps.back().position - s.steps.front().position;
  m[10] = track.lagoonSteps;
  return m;
}
