// The reservoir summary in one pass over the cells above the base layer:
// gross and net sums, volumes per facies and tract, the net cells' values
// for the statistics, and the sand bodies (labelled as the pass goes, with
// a union-find over labels, so nothing of cell size is kept).
//
// Large sections are cut into blocks of rows, fixed by the section's size
// alone, that a few threads take in turn; the blocks' sums are added in
// block order and their sand-body labels joined across the boundaries, so
// the figures are the same on every machine.
#include "analysis/summary.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/sandbodies.h"
#include "analysis/stats.h"
#include "analysis/unconformity.h"
#include "model/parallel.h"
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

constexpr double kBlockCells = 1 << 20;  // cells per block, about; smaller sections are one block
constexpr int kMaxBlocks = 64;
int gBlockRowsForTest = 0;

// The sums of one block of rows.
struct BlockSums {
  VolumeRow gross, facies[kFaciesRows], tracts[kTractCount];
  double thickSand = 0, thickPerm = 0, thickPoro = 0, thickAll = 0;
  WeightedValues poro, perm;
  int32_t unconformity = 0;
};

void AddRow(VolumeRow& to, const VolumeRow& from) {
  to.cells += from.cells;
  to.thickness += from.thickness;
  to.bulk += from.bulk;
  to.pore += from.pore;
  to.netBulk += from.netBulk;
  to.netPore += from.netPore;
}

// Rows f0 .. f1 - 1 of the section into one block's sums and labeller.
void SumBlock(const SummaryOptions& options, const std::vector<TrajectoryStep>& steps, int f0, int f1,
              BlockSums& sums, SandBodyLabeller& bodies) {
  const int nx = gParams.nx;
  const double cellArea = gParams.dx * options.width;  // m^2 of plan per node
  for (int f = f0; f < f1; ++f) {
    VolumeRow& tractRow = sums.tracts[steps[static_cast<size_t>(f)].tract];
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
      Add(sums.gross, t, bulk, pore, net);
      const int row = FaciesRowOf(facies[n]);
      if (row >= 0) Add(sums.facies[row], t, bulk, pore, net);
      Add(tractRow, t, bulk, pore, net);
      if (sand) sums.thickSand += t;
      if (permOk) sums.thickPerm += t;
      if (poroOk) sums.thickPoro += t;
      if (sand && permOk && poroOk) sums.thickAll += t;
      if (net) {
        sums.poro.Add(poro[n], bulk);
        sums.perm.Add(perm[n], bulk);
        bodies.Net(n, bulk);
      } else {
        bodies.Gross(n);
      }
      if (IsTruncatedBase(f, n)) ++sums.unconformity;
    }
  }
}

}  // namespace

void SetSummaryBlockRowsForTest(int rows) { gBlockRowsForTest = rows; }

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

  // Rows 1 .. nframes - 1 in blocks of whole rows.
  const int rows = nframes - 1;
  const double cells = static_cast<double>(rows) * (nx + 1);
  int blocks = static_cast<int>(cells / kBlockCells) + 1;
  if (blocks > kMaxBlocks) blocks = kMaxBlocks;
  if (gBlockRowsForTest > 0) blocks = (rows + gBlockRowsForTest - 1) / gBlockRowsForTest;
  if (blocks > rows) blocks = rows > 0 ? rows : 1;
  if (blocks < 1) blocks = 1;
  std::vector<BlockSums> sums(static_cast<size_t>(blocks));
  std::vector<SandBodyLabeller> bodies(static_cast<size_t>(blocks),
                                       SandBodyLabeller(nx, summary.wellNodes[0], summary.wellNodes[2]));
  // Each block on a thread of the model's pool (model/parallel.h), the
  // sums added in block order below whatever thread made them.
  RunParts(static_cast<unsigned>(blocks), [&](unsigned part) {
    const int b = static_cast<int>(part);
    const int f0 = 1 + static_cast<int>(static_cast<int64_t>(rows) * b / blocks);
    const int f1 = 1 + static_cast<int>(static_cast<int64_t>(rows) * (b + 1) / blocks);
    SumBlock(options, summary.steps, f0, f1, sums[static_cast<size_t>(b)], bodies[static_cast<size_t>(b)]);
  });

  double thickSand = 0, thickPerm = 0, thickPoro = 0, thickAll = 0;
  WeightedValues poroValues, permValues;
  for (BlockSums& block : sums) {
    AddRow(summary.gross, block.gross);
    for (int r = 0; r < kFaciesRows; ++r) AddRow(summary.facies[r], block.facies[r]);
    for (int t = 0; t < kTractCount; ++t) AddRow(summary.tracts[t], block.tracts[t]);
    thickSand += block.thickSand;
    thickPerm += block.thickPerm;
    thickPoro += block.thickPoro;
    thickAll += block.thickAll;
    summary.unconformityCells += block.unconformity;
    if (poroValues.items.empty()) {
      poroValues.items.swap(block.poro.items);
      permValues.items.swap(block.perm.items);
    } else {
      poroValues.items.insert(poroValues.items.end(), block.poro.items.begin(), block.poro.items.end());
      permValues.items.insert(permValues.items.end(), block.perm.items.begin(), block.perm.items.end());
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

  const SandBodyResult result = JoinBlocks(bodies);
  summary.sandBodies = result.bodies;
  summary.largestBodyBulk = result.largestBulk;
  summary.largestBodyShare = Share(result.largestBulk, summary.gross.netBulk);
  summary.wellsConnected = result.wellsConnected;
  return 1;
}
