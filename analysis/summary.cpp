// The reservoir summary in one pass over the cells above the base layer:
// gross and net sums, volumes per facies and tract, the net cells' values
// for the statistics, and the sand bodies (labelled as the pass goes, with
// a union-find over labels, so nothing of cell size is kept).
#include "analysis/summary.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/sandbodies.h"
#include "analysis/stats.h"
#include "analysis/unconformity.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/msgbox.h"

namespace {

const char* const kFaciesRowNames[kFaciesRows] = {"eroded",       "nondeposition", "lagoon", "barrier",
                                                  "U. shoreface", "L. shoreface",  "shelf"};

void Add(VolumeRow& row, double thickness, double bulk, double pore, bool net) {
  ++row.cells;
  row.thickness += thickness;
  row.bulk += bulk;
  row.pore += pore;
  if (net) {
    row.netBulk += bulk;
    row.netPore += pore;
  }
}

bool IsNet(NetRule rule, bool sand, bool perm, bool poro) {
  switch (rule) {
    case NetByPermeability: return perm;
    case NetByPorosity: return poro;
    case NetByAll: return sand && perm && poro;
    default: return sand;
  }
}

double Share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

}  // namespace

int FaciesRowOf(int code) {
  switch (code) {
    case FaciesEroded: return 0;
    case FaciesNoDeposition: return 1;
    case FaciesLagoon: return 2;
    case FaciesBarrier: return 3;
    case FaciesUpperShoreface: return 4;
    case FaciesLowerShoreface: return 5;
    case FaciesShelf: return 6;
    default: return -1;
  }
}

const char* FaciesRowName(int row) { return row >= 0 && row < kFaciesRows ? kFaciesRowNames[row] : ""; }

int ComputeSectionSummary(const SummaryOptions& options, SectionSummary& summary) {
  summary = SectionSummary{};
  summary.options = options;
  if (!gArraysAllocated || !gSimDone || gParams.nframes < 1) {
    ShowMessageBox(gMainWindow, "The model holds no finished run.\nNo section summary was made.",
                   "Section Summary", MbOk | MbIconExclamation);
    return 0;
  }
  const int nx = gParams.nx, nframes = gParams.nframes;
  summary.nx = nx;
  summary.nframes = nframes;
  summary.dx = gParams.dx;
  for (int k = 0; k < 3; ++k) summary.wellNodes[k] = gParams.wellpositions[k];
  TrajectoryOfRun(summary.steps, summary.surfaces);

  const double cellArea = gParams.dx * options.width;  // m^2 of plan per node
  double thickSand = 0, thickPerm = 0, thickPoro = 0, thickAll = 0;
  WeightedValues poroValues, permValues;
  SandBodyLabeller bodies(nx, summary.wellNodes[0], summary.wellNodes[2]);

  for (int f = 1; f < nframes; ++f) {
    const SystemsTract tract = summary.steps[static_cast<size_t>(f)].tract;
    VolumeRow& tractRow = summary.tracts[tract];
    const double* thick = gErosionThickness[f];
    const double* poro = gPoro[f];
    const double* perm = gPerm[f];
    const double* median = gMedian[f];
    const uint8_t* facies = gFacies[f];
    bodies.BeginRow();
    for (int n = 0; n <= nx; ++n) {
      const double t = thick[n];
      if (!(LayerPresent(t) && poro[n] > 0.0)) {
        bodies.Empty();
        continue;
      }
      const bool sand = median[n] >= options.grainCutoff;
      const bool permOk = perm[n] >= options.permCutoff;
      const bool poroOk = poro[n] >= options.poroCutoff;
      const bool net = IsNet(options.netRule, sand, permOk, poroOk);
      const double bulk = t * cellArea, pore = bulk * poro[n];
      Add(summary.gross, t, bulk, pore, net);
      const int row = FaciesRowOf(facies[n]);
      if (row >= 0) Add(summary.facies[row], t, bulk, pore, net);
      Add(tractRow, t, bulk, pore, net);
      if (sand) thickSand += t;
      if (permOk) thickPerm += t;
      if (poroOk) thickPoro += t;
      if (sand && permOk && poroOk) thickAll += t;
      if (net) {
        poroValues.Add(poro[n], bulk);
        permValues.Add(perm[n], bulk);
        bodies.Net(n, bulk);
      } else {
        bodies.Gross(n);
      }
      if (IsTruncatedBase(f, n)) ++summary.unconformityCells;
    }
  }

  const double gross = summary.gross.thickness;
  summary.ntgSand = Share(thickSand, gross);
  summary.ntgPermeability = Share(thickPerm, gross);
  summary.ntgPorosity = Share(thickPoro, gross);
  summary.ntgAll = Share(thickAll, gross);
  switch (options.netRule) {
    case NetByPermeability: summary.ntg = summary.ntgPermeability; break;
    case NetByPorosity: summary.ntg = summary.ntgPorosity; break;
    case NetByAll: summary.ntg = summary.ntgAll; break;
    default: summary.ntg = summary.ntgSand; break;
  }
  summary.porosity = Statistics(poroValues);
  summary.permeability = Statistics(permValues);

  SandBodyResult result = bodies.Finish();
  summary.sandBodies = result.bodies;
  summary.largestBodyBulk = result.largestBulk;
  summary.largestBodyShare = Share(result.largestBulk, summary.gross.netBulk);
  summary.wellsConnected = result.wellsConnected;
  return 1;
}
