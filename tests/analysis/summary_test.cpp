// The reservoir summary: sand bodies of known volume on constructed
// sections, joined and unjoined between the wells; the default run's
// net-to-gross and volumes against a recomputation from the cells table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/summary.h"
#include "batch/batch.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdir.h"

namespace {

// A deposit of thickness t at cell (f, n): sand (200 um) or mud (40 um).
void Lay(int f, int n, double t, bool sand, int facies = FaciesUpperShoreface) {
  gErosionThickness[f][n] = t;
  gMedian[f][n] = sand ? 200.0 : 40.0;
  gPoro[f][n] = sand ? 0.38 : 0.30;
  gPerm[f][n] = sand ? 1200.0 : 150.0;
  gFacies[f][n] = static_cast<uint8_t>(facies);
}

// A prepared model at the start-up defaults with nodes 0 .. nx, the given
// number of time steps and the wells at w0, w1 and w2; every layer empty.
void PrepareEmptyModel(int nx, int steps, int16_t w0, int16_t w1, int16_t w2) {
  SetRunHooks(RunHooks{});
  SetStartupModelDefaults();
  gParams.nx = nx;
  gParams.end_of_tms = steps * gParams.dt;
  gParams.wellpositions[0] = w0;
  gParams.wellpositions[1] = w1;
  gParams.wellpositions[2] = w2;
  ASSERT_TRUE(PrepareRun());
}

// A cell removed by erosion.
void Remove(int f, int n) {
  gErosionThickness[f][n] = 0;
  gPoro[f][n] = 0;
  gPerm[f][n] = 1e-6;
  gFacies[f][n] = FaciesEroded;
}

// A prepared model of nodes 0 .. 10 (50 m apart) and time lines 0 .. 4,
// every layer empty, wells at nodes 2, 5 and 8.
class ConstructedSection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PrepareEmptyModel(10, 4, 2, 5, 8));
    ASSERT_EQ(gParams.nframes, 5);
    gSimDone = 1;
  }
  void TearDown() override { gSimDone = 0; }

  // Layer 1: sand 1 m at nodes 1 .. 4 (body A, 4 x 50 = 200 m^3). Layer 2:
  // mud 0.5 m everywhere. Layer 3: sand 2 m at nodes 5 .. 9 (body B,
  // 5 x 100 = 500 m^3). Layer 4 stays empty.
  static void LayTwoBodies() {
    for (int n = 0; n <= 10; ++n) {
      if (n >= 1 && n <= 4) Lay(1, n, 1.0, true, FaciesBarrier);
      Lay(2, n, 0.5, false, FaciesLowerShoreface);
      if (n >= 5 && n <= 9) Lay(3, n, 2.0, true, FaciesUpperShoreface);
    }
  }
  MessageBoxRecorder boxes_;
};

TEST_F(ConstructedSection, TwoBodiesOfKnownVolumeJoinedOrNotBetweenTheWells) {
  struct Case {
    const char* name;
    void (*change)();
    int bodies;
    double largest, net;
    int connected;
  } const cases[] = {
      {"apart: mud between them", [] {}, 2, 500.0, 700.0, 0},
      // Sand at node 4 of layer 2 joins A (below) to B's node 5? No: B
      // starts at node 5 of layer 3, so only the column 4 joins vertically.
      {"a sand cell in the mud at node 4 joins A upward, not to B", [] { Lay(2, 4, 0.5, true); }, 2,
       500.0, 725.0, 0},
      {"a sand column at node 5 joins them",
       [] {
         Lay(1, 5, 1.0, true);
         Lay(2, 5, 0.5, true);
       },
       1, 775.0, 775.0, 1},
      {"joined across a removed cell (pinched out)",
       [] {
         Lay(1, 5, 1.0, true);
         Remove(2, 5);
       },
       1, 750.0, 750.0, 1},
      {"A split at node 3 by a removed cell: the row breaks",
       [] { Remove(1, 3); }, 3, 500.0, 650.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PrepareRun());
    gSimDone = 1;
    LayTwoBodies();
    c.change();
    SectionSummary s;
    ASSERT_EQ(ComputeSectionSummary(SummaryOptions{}, s), 1);
    EXPECT_EQ(s.sandBodies, c.bodies);
    EXPECT_DOUBLE_EQ(s.largestBodyBulk, c.largest);
    EXPECT_DOUBLE_EQ(s.gross.netBulk, c.net);
    EXPECT_DOUBLE_EQ(s.largestBodyShare, c.largest / c.net);
    EXPECT_EQ(s.wellsConnected, c.connected);
  }
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ConstructedSection, VolumesNetToGrossAndStatisticsOfTheTwoBodies) {
  LayTwoBodies();
  SummaryOptions options;
  options.width = 2.0;  // volumes for 2 m of width
  SectionSummary s;
  ASSERT_EQ(ComputeSectionSummary(options, s), 1);
  // Gross: 4 x 1 m + 11 x 0.5 m + 5 x 2 m = 19.5 m of cells, 50 m x 2 m each.
  EXPECT_EQ(s.gross.cells, 20);
  EXPECT_DOUBLE_EQ(s.gross.thickness, 19.5);
  EXPECT_DOUBLE_EQ(s.gross.bulk, 1950.0);
  EXPECT_DOUBLE_EQ(s.gross.pore, 0.38 * 1400.0 + 0.30 * 550.0);
  EXPECT_DOUBLE_EQ(s.ntgSand, 14.0 / 19.5);
  EXPECT_DOUBLE_EQ(s.ntg, s.ntgSand);
  EXPECT_DOUBLE_EQ(s.ntgPermeability, 14.0 / 19.5);  // 1200 mD >= 1000, 150 mD not
  EXPECT_DOUBLE_EQ(s.ntgPorosity, 14.0 / 19.5);      // 0.38 >= 0.36, 0.30 not
  const VolumeRow& barrier = s.facies[FaciesRowOf(FaciesBarrier)];
  EXPECT_EQ(barrier.cells, 4);
  EXPECT_DOUBLE_EQ(barrier.bulk, 400.0);
  EXPECT_DOUBLE_EQ(barrier.netBulk, 400.0);
  const VolumeRow& lower = s.facies[FaciesRowOf(FaciesLowerShoreface)];
  EXPECT_DOUBLE_EQ(lower.bulk, 550.0);
  EXPECT_DOUBLE_EQ(lower.netBulk, 0.0);
  EXPECT_DOUBLE_EQ(s.facies[FaciesRowOf(FaciesUpperShoreface)].bulk, 1000.0);
  // Every net cell has the same values.
  EXPECT_DOUBLE_EQ(s.porosity.mean, 0.38);
  EXPECT_DOUBLE_EQ(s.porosity.p10, 0.38);
  EXPECT_DOUBLE_EQ(s.permeability.p90, 1200.0);
  // No step of a run built these layers: they belong to no tract.
  EXPECT_DOUBLE_EQ(s.tracts[TractNone].bulk, 1950.0);

  // Porosity as the net rule: the mud stays out; a porosity cutoff of 0.2 lets it in.
  options.netRule = NetByPorosity;
  options.poroCutoff = 0.2;
  ASSERT_EQ(ComputeSectionSummary(options, s), 1);
  EXPECT_DOUBLE_EQ(s.ntg, 1.0);
  EXPECT_EQ(s.sandBodies, 1);
  EXPECT_EQ(s.wellsConnected, 1);
  EXPECT_DOUBLE_EQ(s.porosity.p10, 0.30);  // 550 of 1950 m^3 lie at 0.30
  EXPECT_DOUBLE_EQ(s.porosity.p50, 0.38);
  EXPECT_DOUBLE_EQ(s.porosity.mean, s.gross.pore / s.gross.bulk);
}

TEST_F(ConstructedSection, TruncatedBasesAreCountedAsUnconformity) {
  LayTwoBodies();
  Remove(2, 6);  // layer 3 at node 6 now rests on a removed layer
  Remove(2, 7);
  SectionSummary s;
  ASSERT_EQ(ComputeSectionSummary(SummaryOptions{}, s), 1);
  EXPECT_EQ(s.unconformityCells, 2);
}

TEST_F(ConstructedSection, NoFinishedRunIsReported) {
  gSimDone = 0;
  SectionSummary s;
  EXPECT_EQ(ComputeSectionSummary(SummaryOptions{}, s), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Section Summary");
  EXPECT_EQ(boxes_.boxes()[0].text, "The model holds no finished run.\nNo section summary was made.");
}

// The default run against the cells table, read back as text: every sum
// recomputed row by row with the table's own numbers.
TEST(DefaultRunSummary, NetToGrossAndVolumesMatchTheCellsTable) {
  MessageBoxRecorder boxes;
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
  SetStartupModelDefaults();
  ASSERT_TRUE(PrepareRun());
  SimulateRun();
  const std::string path = ScratchPath("summary_cells.csv");
  ASSERT_EQ(WriteCellsTable(path.c_str()), 1);
  SectionSummary s;
  ASSERT_EQ(ComputeSectionSummary(SummaryOptions{}, s), 1);

  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  double gross = 0, sand = 0, bulk = 0, pore = 0, netPore = 0;
  double faciesBulk[32] = {};
  std::vector<std::pair<double, double>> poro;  // value, bulk of net cells
  int cells = 0;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string v[9];
    for (std::string& field : v) std::getline(fields, field, ',');
    const int frame = std::atoi(v[0].c_str());
    const double t = std::strtod(v[3].c_str(), nullptr);
    const int facies = std::atoi(v[4].c_str());
    const double median = std::strtod(v[5].c_str(), nullptr);
    const double porosity = std::strtod(v[7].c_str(), nullptr);
    if (frame < 1 || t < 0.00001 || porosity <= 0) continue;
    ++cells;
    gross += t;
    bulk += t * 50.0;
    pore += t * 50.0 * porosity;
    faciesBulk[facies % 32] += t * 50.0;
    if (median >= 62.5) {
      sand += t;
      netPore += t * 50.0 * porosity;
      poro.push_back({porosity, t * 50.0});
    }
  }
  ASSERT_GT(cells, 1000);
  EXPECT_EQ(s.gross.cells, cells);
  // The table holds every digit; the summary adds the same positive cell
  // values in its own order. Each sum of N terms is within N eps relative of
  // the exact one, 4.5e-12 for the run's 40400 cells: 1e-11 covers both sides.
  const double sums = 1e-11;
  EXPECT_NEAR(s.gross.thickness, gross, sums * gross);
  EXPECT_NEAR(s.gross.bulk, bulk, sums * bulk);
  EXPECT_NEAR(s.gross.pore, pore, sums * pore);
  EXPECT_NEAR(s.gross.netPore, netPore, sums * netPore);
  EXPECT_NEAR(s.ntgSand, sand / gross, 2 * sums);  // a ratio of two such sums
  EXPECT_GT(s.ntgSand, 0.05);
  EXPECT_LT(s.ntgSand, 0.95);
  for (int code : {1, 2, 3, 4, 5})
    EXPECT_NEAR(s.facies[FaciesRowOf(code)].bulk, faciesBulk[code], sums * bulk) << "facies " << code;
  double tracts = 0;
  for (const VolumeRow& row : s.tracts) tracts += row.bulk;
  EXPECT_NEAR(tracts, bulk, sums * bulk);  // the same cells, grouped by tract

  std::sort(poro.begin(), poro.end());
  double total = 0;
  for (const auto& p : poro) total += p.second;
  double below = 0;
  size_t k = 0;
  while (below + poro[k].second < 0.5 * total) below += poro[k++].second;
  EXPECT_EQ(s.porosity.p50, poro[k].first);
  EXPECT_NEAR(s.porosity.mean, netPore / (sand * 50.0), 2 * sums);  // a ratio of two sums
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace

namespace {

// Sand bodies of a patchy section by a flood fill written here, against the
// summary's labelling in one block and in blocks of a few rows on several
// threads.
struct Bodies {
  int count = 0;
  double largest = 0;
  int joined = 0;
};

Bodies FloodFill(double cellArea, int wellA, int wellB) {
  const int rows = gParams.nframes, nodes = gParams.nx + 1;
  auto active = [](int f, int n) { return gErosionThickness[f][n] >= 0.00001 && gPoro[f][n] > 0; };
  auto net = [&](int f, int n) { return active(f, n) && gMedian[f][n] >= 62.5; };
  std::vector<int> body(static_cast<size_t>(rows * nodes), -1);
  auto at = [&](int f, int n) -> int& { return body[static_cast<size_t>(f * nodes + n)]; };
  Bodies b;
  for (int f0 = 1; f0 < rows; ++f0)
    for (int n0 = 0; n0 < nodes; ++n0) {
      if (!net(f0, n0) || at(f0, n0) >= 0) continue;
      double bulk = 0;
      bool a = false, c = false;
      std::vector<std::pair<int, int>> stack{{f0, n0}};
      at(f0, n0) = b.count;
      while (!stack.empty()) {
        auto [f, n] = stack.back();
        stack.pop_back();
        bulk += gErosionThickness[f][n] * cellArea;
        a |= n == wellA;
        c |= n == wellB;
        std::vector<std::pair<int, int>> next;
        if (n > 0) next.push_back({f, n - 1});
        if (n + 1 < nodes) next.push_back({f, n + 1});
        int up = f + 1, down = f - 1;
        while (up < rows && !active(up, n)) ++up;
        while (down >= 1 && !active(down, n)) --down;
        if (up < rows) next.push_back({up, n});
        if (down >= 1) next.push_back({down, n});
        for (auto [g, m] : next)
          if (net(g, m) && at(g, m) < 0) {
            at(g, m) = b.count;
            stack.push_back({g, m});
          }
      }
      ++b.count;
      b.largest = std::max(b.largest, bulk);
      b.joined |= a && c;
    }
  return b;
}

TEST(SandBodies, BlocksOfRowsOnThreadsFindTheBodiesOfAFloodFill) {
  MessageBoxRecorder boxes;
  ASSERT_NO_FATAL_FAILURE(PrepareEmptyModel(60, 199, 10, 30, 50));
  uint32_t seed = 2002;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int f = 1; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) {
      const uint32_t r = next() % 100;
      if (r < 25) continue;  // empty (pinched out)
      gErosionThickness[f][n] = 0.1 + 0.01 * (next() % 50);
      gMedian[f][n] = r < 70 ? 150.0 : 40.0;
      gPoro[f][n] = 0.35;
      gPerm[f][n] = 800.0;
      gFacies[f][n] = FaciesShelf;
    }
  gSimDone = 1;
  const Bodies expected = FloodFill(50.0, 10, 50);
  ASSERT_GT(expected.count, 5);
  SectionSummary whole, blocked;
  ASSERT_EQ(ComputeSectionSummary(SummaryOptions{}, whole), 1);
  for (int rows : {1, 7, 64}) {
    SCOPED_TRACE(rows);
    SetSummaryBlockRowsForTest(rows);
    ASSERT_EQ(ComputeSectionSummary(SummaryOptions{}, blocked), 1);
    SetSummaryBlockRowsForTest(0);
    // Blocks of rows add the same positive cell values in another order:
    // each sum within N eps relative, 1.3e-12 for these 12000 cells; 1e-11 covers both.
    for (const SectionSummary* s : {&whole, &blocked}) {
      EXPECT_EQ(s->sandBodies, expected.count);
      EXPECT_NEAR(s->largestBodyBulk, expected.largest, 1e-11 * expected.largest);
      EXPECT_EQ(s->wellsConnected, expected.joined);
    }
    EXPECT_EQ(blocked.gross.cells, whole.gross.cells);
    EXPECT_NEAR(blocked.gross.bulk, whole.gross.bulk, 1e-11 * whole.gross.bulk);
    EXPECT_NEAR(blocked.ntgSand, whole.ntgSand, 2e-11);  // a ratio of two such sums
    EXPECT_EQ(blocked.porosity.p50, whole.porosity.p50);
    EXPECT_EQ(blocked.unconformityCells, whole.unconformityCells);
  }
  gSimDone = 0;
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
