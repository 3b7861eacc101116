// The time step: the worked first step of the defaults, the erosion
// threshold, the lagoon condition, mass balance and the layer invariant.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/timestep.h"
#include "tests/model/model_fixture.h"

namespace {

class TimeStepTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(PrepareRun(), 1);
    ComputeTransportLengths();
  }
  void Step(int16_t j) {
    gTimePassed = j * gParams.dt;
    AdvanceTimeStep(j);
  }
};

TEST_F(TimeStepTest, FirstDefaultStepFindsShorelineWaveBaseAndFacies) {
  Step(1);
  EXPECT_NEAR(gSeaLevel, 0.313953, 5e-7);  // six decimals: half a unit
  EXPECT_EQ(gShoreNode, 39);
  EXPECT_EQ(gWavebaseNode, 79);
  EXPECT_EQ(gLagoonNode, -1);
  for (int n = 0; n <= 100; ++n) {
    int expected = FaciesNoDeposition;
    if (n == 38 || n == 39) expected = FaciesBarrier;
    else if (n >= 40 && n <= 58) expected = FaciesUpperShoreface;  // mid = 59
    else if (n >= 59 && n <= 78) expected = FaciesLowerShoreface;
    else if (n >= 79) expected = FaciesShelf;
    EXPECT_EQ(gFacies[1][n], expected) << "node " << n;
  }
}

TEST_F(TimeStepTest, FirstDefaultStepErosionFactorAndDepth) {
  Step(1);
  const double dt = gParams.dt;
  EXPECT_DOUBLE_EQ(gVel[39], 1.0);
  EXPECT_DOUBLE_EQ(gSedDetachAll[39] * dt, 1.05);
  EXPECT_DOUBLE_EQ(gVel[59], 0.125);
  EXPECT_DOUBLE_EQ(gSedDetachAll[59] * dt, 0.13125);
  EXPECT_DOUBLE_EQ(gVel[78], 1.5625e-5);
  EXPECT_DOUBLE_EQ(gSedDetachAll[78] * dt, 1.640625e-5);  // still above the threshold
  EXPECT_EQ(gVel[79], 0.0);
  EXPECT_EQ(gSedDetachAll[79], 0.0);
  EXPECT_EQ(gVel[38], 0.0);  // landward of the shoreline
  // Node 39 lost 1.05 m of the base layer's equal mix: a rate times dt and a
  // thinning round once or twice, ulps of 2.8e-17 (0.21) and 1.4e-14 (99 m).
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(gSedDetach[39][c] * dt, 1.05 / 5, 1e-15);
  EXPECT_NEAR(gErosionThickness[0][39], 100 - 1.05, 1e-13);
}

// What was eroded plus the supply either lies in layer 1 or left the grid
// seaward (no lagoon, so nothing leaves landward).
TEST_F(TimeStepTest, FirstDefaultStepConservesSediment) {
  Step(1);
  const double dt = gParams.dt, dx = gParams.dx;
  double eroded = 0, deposited = 0, outflow = 0;
  for (int n = 0; n <= 100; ++n) {
    deposited += dx * gErosionThickness[1][n];
    for (int c = 0; c < 5; ++c) eroded += dx * gSedDetach[n][c] * dt;
  }
  for (int c = 0; c < 5; ++c) outflow += gSedFlux[101][c] * dt;
  const double supply = 0.02 * dt;  // 0.004 per class and time unit
  // Sums of 505 node-and-class terms in an order other than the step's: a
  // few hundred eps relative at the most (5e-14); 1e-12 covers it.
  EXPECT_NEAR(deposited + outflow, eroded + supply, 1e-12 * (eroded + supply));
  EXPECT_GT(outflow, 0.0);
  // The budget enters at the shoreline with the per-class supply added: 61
  // terms of the same sum, within 61 eps of 0.026 (2e-16).
  for (int c = 0; c < 5; ++c)
    EXPECT_NEAR(gSedFlux[39][c], 0.004 + dx * 1.05 / 5 / dt + [&] {
      double rest = 0;
      for (int n = 40; n <= 100; ++n) rest += dx * gSedDetach[n][c];
      return rest;
    }(), 1e-15);
}

// A node that eroded before but lies landward of this step's shoreline
// keeps its old release rate, which must not enter the budget again.
TEST_F(TimeStepTest, NodeLandwardOfShorelineAddsNothingToBudget) {
  Step(1);
  ASSERT_GT(gSedDetach[39][0], 0.0);
  gParams.amplitude_sl = -5;  // sea level falls for step 2: the shoreline moves seaward
  Step(2);
  const int S = gShoreNode;
  ASSERT_GT(S, 39);
  ASSERT_GT(gSedDetach[39][0], 0.0);  // stale, from step 1
  const double dt = gParams.dt, dx = gParams.dx;
  double released = 0, deposited = 0, outflow = 0;
  for (int n = S; n <= 100; ++n)
    for (int c = 0; c < 5; ++c) released += dx * gSedDetach[n][c] * dt;
  for (int n = 0; n <= 100; ++n) deposited += dx * gErosionThickness[2][n];
  for (int c = 0; c < 5; ++c) outflow += gSedFlux[101][c] * dt;
  ASSERT_EQ(gLagoonNode, -1);
  EXPECT_NEAR(deposited + outflow, released + 0.02 * dt, 1e-12 * (released + 0.02 * dt));  // as above
}

// E = dt * 0.00021 * ((z - z_W) / wavebase)^3 at one node: find a node
// height whose E is exactly 1e-5 (for some dt), which must not erode, while
// the next representable height does.
TEST_F(TimeStepTest, ErosionDepthOfExactlyThresholdDoesNotErode) {
  gParams.amplitude_sl = 0;  // sea level 0: shoreline 40, wave base 80 at -20 m
  const int node = 79;
  int32_t dt = 0;
  double z = 0;
  for (int32_t candidate = 1000; candidate < 400000 && dt == 0; ++candidate) {
    double h = 20 * std::cbrt(1e-5 / (candidate * 0.00021));
    double start = -20 + h;
    double trial = start;
    for (int i = 0; i < 64; ++i) trial = std::nextafter(trial, -100.0);
    for (int i = 0; i < 128; ++i, trial = std::nextafter(trial, 100.0)) {
      const double rate = 0.00021 * std::pow((trial - -20.0) / 20.0, 3.0);
      if (candidate * rate == 1e-5) {
        dt = candidate;
        z = trial;
        break;
      }
    }
  }
  ASSERT_NE(dt, 0) << "no height with an erosion depth of exactly 1e-5 found";
  ASSERT_GT(z, gTopo[node + 1]);
  ASSERT_LT(z, gTopo[node - 1]);

  for (int attempt = 0; attempt < 2; ++attempt) {
    const double height = attempt == 0 ? z : std::nextafter(z, 100.0);
    gParams.dt = dt;
    gParams.end_of_tms = 10 * dt;
    ASSERT_EQ(PrepareRun(), 1);
    gTopo[node] = height;
    Step(1);
    ASSERT_EQ(gShoreNode, 40);
    ASSERT_EQ(gWavebaseNode, 80);
    if (attempt == 0) {
      EXPECT_EQ(gSedDetachAll[node], 0.0);
      for (int c = 0; c < 5; ++c) EXPECT_EQ(gSedDetach[node][c], 0.0);
      EXPECT_EQ(gErosionThickness[0][node], 100.0);
    } else {
      EXPECT_GT(gSedDetachAll[node] * dt, 1e-5);
      EXPECT_LT(gErosionThickness[0][node], 100.0);
    }
  }
}

TEST_F(TimeStepTest, LowSpotAtNodeZeroAloneIsNoLagoon) {
  gTopo[0] = -3.0;
  Step(1);
  EXPECT_EQ(gLagoonNode, -1);
  EXPECT_EQ(gFacies[1][0], FaciesNoDeposition);
  EXPECT_EQ(gFacies[1][38], FaciesBarrier);
}

TEST_F(TimeStepTest, LowSpotLandwardOfShorelineMakesLagoon) {
  // Nodes 20 .. 22 below sea level: the lagoon runs from its shore, node 19,
  // up to node 21; the barrier from 22 to the shoreline 39.
  gTopo[20] = -1.0;
  gTopo[21] = -1.5;
  gTopo[22] = -1.0;
  Step(1);
  EXPECT_EQ(gShoreNode, 39);
  EXPECT_EQ(gLagoonNode, 22);
  EXPECT_EQ(gFacies[1][18], FaciesNoDeposition);
  for (int n = 19; n <= 21; ++n) EXPECT_EQ(gFacies[1][n], FaciesLagoon) << n;
  for (int n = 22; n <= 39; ++n) EXPECT_EQ(gFacies[1][n], FaciesBarrier) << n;
  EXPECT_EQ(gFacies[1][40], FaciesUpperShoreface);
  // A quarter of the budget goes landward and settles between node 38 and
  // the lagoon shore; the lagoon floor below sea level keeps most of it.
  EXPECT_GT(gErosionThickness[1][21], 0.0);
  EXPECT_GT(gErosionThickness[1][38], 0.0);
  EXPECT_EQ(gErosionThickness[1][18], 0.0);
  EXPECT_GT(gErosionThickness[1][21], gErosionThickness[1][30]);  // bypass above sea level
}

TEST_F(TimeStepTest, FullyDrownedGridPutsShorelineAtNodeOne) {
  for (int n = 0; n <= 100; ++n) gTopo[n] = -25.0 - n;
  Step(1);
  EXPECT_EQ(gShoreNode, 1);
  EXPECT_EQ(gWavebaseNode, 1);  // nothing at or above the wave base: lowest - 1, clamped
  EXPECT_EQ(gLagoonNode, -1);
  for (int n = 1; n <= 100; ++n) EXPECT_EQ(gFacies[1][n], FaciesShelf) << n;  // W <= S
  EXPECT_EQ(gFacies[1][0], FaciesBarrier);
}

TEST_F(TimeStepTest, FindWavebaseNodeClampsToInnerNodes) {
  EXPECT_EQ(FindWavebaseNode(-25.0, 1), 90);
  EXPECT_EQ(FindWavebaseNode(-100.0, 1), 99);  // node 100 found, clamped
  EXPECT_EQ(FindWavebaseNode(50.0, 1), 1);     // none: node 0, clamped
  EXPECT_EQ(FindWavebaseNode(50.0, 30), 29);   // none: lowest - 1
  EXPECT_EQ(FindWavebaseNode(5.0, 10), 30);
}

// A bed that is no number stops the landward searches where it lies (no
// comparison with it holds), in the four-lane step as in the two-lane one,
// and both leave the same values behind (a nan's sign aside, which the two
// may set apart). Nodes at the ends of the searches' blocks of four and
// eight, and one landward of the shoreline.
TEST_F(TimeStepTest, NanBedStopsSearchesAlikeInBothStepPaths) {
  struct Case {
    int node, shoreline, wavebase;  // where the nan lies; the nodes found
  };
  const Case kCases[] = {{100, 99, 99}, {99, 99, 99}, {96, 96, 96}, {93, 93, 93}, {92, 92, 92},
                         {88, 88, 88},  {85, 85, 85}, {80, 80, 80}, {10, 39, 79}};
  const size_t nodes = static_cast<size_t>(gParams.nx) + 2;
  for (const Case& c : kCases) {
    SCOPED_TRACE("nan at node " + std::to_string(c.node));
    std::vector<double> arrays[2];
    for (int wide = 1; wide >= 0; --wide) {
      UseWideTimeStep(wide);
      ASSERT_EQ(PrepareRun(), 1);
      gTopo[c.node] = std::nan("");
      Step(1);
      EXPECT_EQ(gShoreNode, c.shoreline);
      EXPECT_EQ(gWavebaseNode, c.wavebase);
      std::vector<double>& a = arrays[wide];
      for (const double* node : {gTopo, gdH, gVel, gSedDetachAll}) a.insert(a.end(), node, node + nodes);
      a.insert(a.end(), gSedFlux[0], gSedFlux[0] + nodes * static_cast<size_t>(nGrSz));
      a.insert(a.end(), gThGrSz[1][0], gThGrSz[1][0] + nodes * static_cast<size_t>(nGrSz));
    }
    int differing = 0;
    for (size_t i = 0; i < arrays[0].size(); ++i) {
      const double x = arrays[0][i], y = arrays[1][i];
      if (std::memcmp(&x, &y, sizeof x) != 0 && !(std::isnan(x) && std::isnan(y))) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
  UseWideTimeStep(1);
}

// Erosion deeper than the whole column: the fraction left is clamped at 0,
// the column is removed to its base and the topography drops by what was
// there, not more.
TEST_F(TimeStepTest, ErosionBeyondWholeColumnRemovesItWithoutNegativeThickness) {
  base_thickness = 0.5;
  ASSERT_EQ(PrepareRun(), 1);
  const double before = gTopo[39];
  Step(1);  // 1.05 m would be eroded at node 39
  EXPECT_EQ(gErosionThickness[0][39], 0.0);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(gThGrSz[0][39][c], 0.0);
    EXPECT_NEAR(gSedDetach[39][c] * gParams.dt, 0.1, 1e-15);  // a rate times dt: an ulp or two of 0.1
  }
  EXPECT_NEAR(gTopo[39], before - 0.5 + gErosionThickness[1][39], 1e-14);  // two additions near 2 m (ulp 4.4e-16)
  for (int n = 0; n <= 100; ++n) EXPECT_GE(gErosionThickness[0][n], 0.0) << n;
  base_thickness = 100.0;
}

TEST_F(ModelTest, EveryLayerThicknessIsSumOfClassesAfterFullRun) {
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  int eroded = 0;
  for (int f = 0; f < gParams.nframes; ++f) {
    for (int n = 0; n <= gParams.nx; ++n) {
      double sum = 0;
      for (int c = 0; c < nGrSz; ++c) {
        ASSERT_GE(gThGrSz[f][n][c], 0.0);
        sum += gThGrSz[f][n][c];
      }
      // Thinning multiplies the thickness and each class by the same
      // fraction: the two drift apart by rounding only, a random walk of a
      // few ulps per step over 400 steps (3e-13 at 100 m); 1e-12 covers it.
      ASSERT_NEAR(gErosionThickness[f][n], sum, 1e-12 * (1 + gErosionThickness[f][n]))
          << f << "," << n;
      eroded += gFacies[f][n] == FaciesEroded;
    }
  }
  EXPECT_GT(eroded, 0);  // the run did cut back into earlier layers
  // The top time line is the final topography, each kept up by its own
  // additions over 400 steps: each rounds by an ulp of up to 40 m at most,
  // 7e-15 x 400 steps x 2 sides = 6e-12; 1e-11 covers it.
  for (int n = 0; n <= gParams.nx; ++n)
    EXPECT_NEAR(gStratFrame[gParams.nframes - 1][n], gTopo[n], 1e-11) << n;
}

TEST_F(ModelTest, WaveBaseTestAcceptsDefaultsAndRefusesShallowGrid) {
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(WaveBaseTest(), 1);
  EXPECT_TRUE(boxes_.boxes().empty());

  gParams.amplitude_sl = 10;
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(WaveBaseTest(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes()[0].flags, MbOk | MbIconExclamation);
  EXPECT_EQ(boxes_.boxes()[0].text,
            "Wavebase outside simulation grid!\nPlease adjust simulation parameters.\n"
            "You''l need at least 102 gridcells.");
}

}  // namespace
