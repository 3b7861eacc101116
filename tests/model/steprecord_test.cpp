// The step record: where a surface meets the sea, and the rows a run
// writes (a run started again from step 1 replaces them, a row out of
// order is refused).
#include <vector>

#include "model/steprecord.h"
#include "model/timestep.h"
#include "tests/model/model_fixture.h"

namespace {

TEST(ShorelinePosition, FindsTheMostSeawardCrossing) {
  struct Case {
    const char* what;
    std::vector<double> z;
    double level, expected;
  };
  const Case cases[] = {
      {"falling slope, halfway between nodes 1 and 2", {3, 2, 0, -1, -2}, 1.0, 15.0},
      {"a node exactly at the level is dry", {3, 2, 1, -1, -2}, 1.0, 20.0},
      {"everything drowned", {-1, -2, -3, -4, -5}, 0.0, 0.0},
      {"nothing drowned", {5, 4, 3, 2, 1}, 0.0, 40.0},
      {"a drowned lagoon behind a barrier: the seaward crossing", {2, -1, 1, 0.5, -0.5}, 0.0, 35.0},
      {"a long drowned shelf (the four-node skip)", {4, 1, -1, -2, -3, -4, -5, -6, -7, -8}, 0.0, 15.0},
  };
  for (const Case& c : cases) {
    const int nx = static_cast<int>(c.z.size()) - 1;
    EXPECT_DOUBLE_EQ(ShorelinePosition(c.z.data(), nx, 10.0, c.level), c.expected) << c.what;
  }
}

class StepRecordTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(PrepareRun(), 1);
  }
  // Step j as the run leaves it: shoreline S, wave base W, and a cut of
  // `rate` per time unit at nodes S .. S + cut - 1.
  static void Record(int16_t j, double sea, int16_t S, int16_t W, int cut, double rate) {
    gSeaLevel = sea;
    gSupply = 0.5 * j;
    gShoreNode = S;
    gWavebaseNode = W;
    for (int n = 0; n <= gParams.nx; ++n) gSedDetachAll[n] = n >= S && n < S + cut ? rate : 0.0;
    RecordStep(j);
  }
};

TEST_F(StepRecordTest, PreparationRecordsTimeZeroOnly) {
  const StepRecord& r = gStepRecord;
  EXPECT_EQ(r.steps, 0);
  ASSERT_EQ(r.seaLevel.size(), static_cast<size_t>(gParams.nframes) + 1);
  EXPECT_DOUBLE_EQ(r.shoreline[0], ShorelinePosition(gTopo, gParams.nx, gParams.dx, r.seaLevel[0]));
  EXPECT_TRUE(r.erosion.empty());
}

TEST_F(StepRecordTest, StepsKeepTheirErosionAndARestartReplacesThem) {
  const double dt = gParams.dt;
  Record(1, 0.1, 40, 60, 3, 2e-4);
  Record(2, 0.2, 41, 61, 5, 1e-4);
  const StepRecord& r = gStepRecord;
  EXPECT_EQ(r.steps, 2);
  EXPECT_DOUBLE_EQ(r.seaLevel[2], 0.2);
  EXPECT_DOUBLE_EQ(r.supply[2], 1.0);
  EXPECT_EQ(r.shoreNode[2], 41);
  EXPECT_EQ(r.wavebaseNode[2], 61);
  EXPECT_EQ(r.erosion.size(), 8u);
  EXPECT_DOUBLE_EQ(StepErosion(1, 42), dt * 2e-4);
  EXPECT_DOUBLE_EQ(StepErosion(1, 43), 0.0) << "past the cut";
  EXPECT_DOUBLE_EQ(StepErosion(2, 45), dt * 1e-4);
  EXPECT_DOUBLE_EQ(StepErosion(2, 40), 0.0) << "landward of the shoreline";

  Record(4, 0.4, 42, 62, 1, 1e-4);  // a row out of order
  EXPECT_EQ(r.steps, 2);
  EXPECT_DOUBLE_EQ(r.seaLevel[4], 0.0);

  Record(1, -0.1, 30, 50, 2, 3e-4);  // the run starts again from step 1
  EXPECT_EQ(r.steps, 1);
  EXPECT_EQ(r.erosion.size(), 2u);
  EXPECT_DOUBLE_EQ(StepErosion(1, 31), dt * 3e-4);
  EXPECT_DOUBLE_EQ(StepErosion(1, 42), 0.0);
  EXPECT_DOUBLE_EQ(StepErosion(2, 45), 0.0) << "no longer recorded";
}

// The record's shoreline search starts where the step's seaward pass saw
// only drowned nodes beyond; a topography, level or step other than the
// step's own is searched over every node.
TEST_F(StepRecordTest, TheShorelineSearchStartsFromTheStepOnlyForItsOwnResult) {
  ComputeTransportLengths();
  gTimePassed = static_cast<int32_t>(gParams.dt);
  AdvanceTimeStep(1);
  const int nx = gParams.nx;
  const int from = SeawardBelowFrom(1, gSeaLevel);
  ASSERT_LT(from, nx) << "the default slope drowns beyond the wave base";
  for (int n = from + 1; n <= nx; ++n) ASSERT_LT(gTopo[n], gSeaLevel) << "node " << n;
  EXPECT_EQ(SeawardBelowFrom(2, gSeaLevel), nx) << "another step";
  EXPECT_EQ(SeawardBelowFrom(1, gSeaLevel + 1e-9), nx) << "another level";

  // A test (or tool) that raises a seaward node and records step 1 anew
  // with another sea level: the whole surface is searched.
  ASSERT_NE(gSeaLevel, 0.0);
  gTopo[nx - 2] = 5.0;
  Record(1, 0.0, 40, 60, 0, 0.0);
  EXPECT_DOUBLE_EQ(gStepRecord.shoreline[1], ShorelinePosition(gTopo, nx, gParams.dx, 0.0));
  EXPECT_GE(gStepRecord.shoreline[1], (nx - 2) * gParams.dx);

  ASSERT_EQ(PrepareRun(), 1);  // a new preparation forgets the step
  EXPECT_EQ(SeawardBelowFrom(1, gSeaLevel), nx);
}

TEST_F(StepRecordTest, ARunRecordsEveryStepItBuilds) {
  gParams.end_of_tms = 10 * gParams.dt;
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  const StepRecord& r = gStepRecord;
  ASSERT_EQ(r.steps, gParams.nframes - 1);
  EXPECT_DOUBLE_EQ(r.shoreline[static_cast<size_t>(r.steps)],
                   ShorelinePosition(gTopo, gParams.nx, gParams.dx, gSeaLevel))
      << "the last row holds the shoreline the run ended with";
  EXPECT_EQ(r.shoreNode[static_cast<size_t>(r.steps)], gShoreNode);
}

}  // namespace
