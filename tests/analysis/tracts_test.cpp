// Trajectory classes, systems tracts and key surfaces: worked cases on
// constructed step records, then small runs of the model whose sea level
// rises, falls and turns.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/tracts.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/support/recorder.h"

namespace {

struct Record {
  std::vector<double> sea, shore;
};

// dx 50 m: moves under 2.5 m are stationary.
void Classify(const Record& r, std::vector<TrajectoryStep>& steps, std::vector<KeySurfaceLine>& surfaces) {
  ClassifyTrajectory(r.sea.data(), r.shore.data(), static_cast<int>(r.sea.size()), 50.0, 5000, steps,
                     surfaces);
}

TEST(TrajectoryClasses, EachMoveAndSeaLevelChangeHasItsClass) {
  struct Case {
    double rise, move;
    TrajectoryClass expected;
  } const cases[] = {
      {+0.3, -40, TrajectoryTransgressive},     {-0.3, -40, TrajectoryTransgressive},
      {+0.3, +40, TrajectoryNormalRegressive},  {0.0, +40, TrajectoryNormalRegressive},
      {-0.3, +40, TrajectoryForcedRegressive},  {-5e-7, +40, TrajectoryNormalRegressive},
      {+0.3, +2.4, TrajectoryStationary},       {+0.3, -2.4, TrajectoryStationary},
      {-0.3, +2.5, TrajectoryForcedRegressive}, {+0.3, -2.5, TrajectoryTransgressive},
  };
  for (const Case& c : cases) {
    std::vector<TrajectoryStep> steps;
    std::vector<KeySurfaceLine> surfaces;
    Classify({{0.0, c.rise}, {1000.0, 1000.0 + c.move}}, steps, surfaces);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].trajectory, TrajectoryNone);
    EXPECT_EQ(steps[1].trajectory, c.expected) << "rise " << c.rise << " move " << c.move;
    EXPECT_NEAR(steps[1].move, c.move, 1e-12);  // (1000 + move) - 1000: half an ulp of 1040 m, 1.1e-13
    EXPECT_EQ(steps[1].time, 5000);
  }
}

// Worked records by hand: the tract of every step, the class of the steps
// that decide it, and the surfaces with their time lines (dx 50 m, dt 5000).
TEST(SystemsTracts, WorkedRecordsGiveTheirTractsAndSurfaces) {
  struct Trajectory {
    int step;
    TrajectoryClass expected;
  };
  struct Surface {
    KeySurface kind;
    int16_t frame;
  };
  struct Case {
    const char* what;
    Record record;
    std::vector<SystemsTract> tracts;
    std::vector<Trajectory> trajectories;
    std::vector<Surface> surfaces;
  };
  const Case cases[] = {
      // Normal regression, fall, early rise, flooding, late rise: the tracts
      // follow in textbook order; the maximum regressive surface follows the
      // most seaward shoreline (7), the maximum flooding surface the most
      // landward shoreline of the rise (9).
      {"a whole cycle",
       //  0     1     2     3     4     5     6     7     8     9     10
       {{0.0, 0.2, 0.4, 0.2, 0.0, -0.2, -0.1, 0.1, 0.4, 0.7, 0.8},
        {1000, 1040, 1080, 1140, 1200, 1260, 1280, 1290, 1250, 1200, 1230}},
       {TractNone, TractHighstand, TractHighstand, TractFallingStage, TractFallingStage, TractFallingStage,
        TractLowstand, TractLowstand, TractTransgressive, TractTransgressive, TractHighstand},
       {{3, TrajectoryForcedRegressive}, {6, TrajectoryNormalRegressive}, {8, TrajectoryTransgressive}},
       {{SurfaceBasalForcedRegression, 2}, {SurfaceMaximumRegressive, 7}, {SurfaceMaximumFlooding, 9}}},
      // Stationary steps keep the tract; the first step is highstand.
      {"a stationary start",
       {{0.0, 0.1, 0.2, 0.3, 0.4}, {1000, 1001, 950, 951, 950}},
       {TractNone, TractHighstand, TractTransgressive, TractTransgressive, TractTransgressive},
       {{1, TrajectoryStationary}},
       {{SurfaceMaximumRegressive, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TrajectoryStep> steps;
    std::vector<KeySurfaceLine> surfaces;
    Classify(c.record, steps, surfaces);
    ASSERT_EQ(steps.size(), c.tracts.size());
    for (size_t j = 0; j < steps.size(); ++j) EXPECT_EQ(steps[j].tract, c.tracts[j]) << "step " << j;
    for (const Trajectory& t : c.trajectories)
      EXPECT_EQ(steps[static_cast<size_t>(t.step)].trajectory, t.expected) << "step " << t.step;
    ASSERT_EQ(surfaces.size(), c.surfaces.size());
    for (size_t k = 0; k < surfaces.size(); ++k) {
      EXPECT_EQ(surfaces[k].kind, c.surfaces[k].kind) << "surface " << k;
      EXPECT_EQ(surfaces[k].frame, c.surfaces[k].frame) << "surface " << k;
      EXPECT_EQ(surfaces[k].time, 5000 * c.surfaces[k].frame) << "surface " << k;
    }
  }
}

// Small runs of the real model (nx 100, 50 m nodes) with one sea-level
// sine of 10 m range and little supply.
class RunTracts : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunHooks(RunHooks{});
    SetPropertyPass(ComputeColumnsProperties);
    SetStartupModelDefaults();
  }
  // Runs from the sine's phase (multiples of pi) for end time units.
  void RunFrom(double phase, int32_t end, double supply) {
    gParams.phase_sl = phase;
    gParams.end_of_tms = end;
    gParams.minimum_ss = supply;
    ASSERT_TRUE(PrepareRun());
    SimulateRun();
    ASSERT_TRUE(TrajectoryOfRun(steps_, surfaces_));
    ASSERT_EQ(steps_.size(), static_cast<size_t>(gParams.nframes));
  }
  int Count(int first, int last, SystemsTract t) const {
    int count = 0;
    for (int j = first; j <= last; ++j) count += steps_[static_cast<size_t>(j)].tract == t;
    return count;
  }
  int CountClass(int first, int last, TrajectoryClass c) const {
    int count = 0;
    for (int j = first; j <= last; ++j) count += steps_[static_cast<size_t>(j)].trajectory == c;
    return count;
  }
  std::vector<TrajectoryStep> steps_;
  std::vector<KeySurfaceLine> surfaces_;
  MessageBoxRecorder boxes_;
};

// From the lowest sea level up to the highest (half a period, 50 steps):
// after a short normal regression the rising sea drowns the coast, the
// shoreline moves landward step after step and those steps are TST above
// a maximum regressive surface at the most seaward shoreline.
TEST_F(RunTracts, RisingSeaWithSmallSupplyIsTransgressive) {
  RunFrom(-0.5, 250000, 0.001);
  EXPECT_EQ(CountClass(15, 32, TrajectoryTransgressive), 18);
  EXPECT_EQ(Count(9, 32, TractTransgressive), 24);
  EXPECT_LT(steps_[32].position, steps_[8].position - 500.0);
  ASSERT_FALSE(surfaces_.empty());
  EXPECT_EQ(surfaces_[0].kind, SurfaceMaximumRegressive);
  EXPECT_EQ(surfaces_[0].frame, 8);
  for (int j = 1; j <= 7; ++j) EXPECT_GT(steps_[8].position, steps_[static_cast<size_t>(j)].position);
}

// From the highest sea level down to the lowest: every step is falling
// stage and the shoreline is forced seaward.
TEST_F(RunTracts, FallingSeaIsAForcedRegression) {
  RunFrom(0.5, 250000, 0.001);
  EXPECT_EQ(Count(1, 50, TractFallingStage), 50);
  EXPECT_EQ(CountClass(1, 50, TrajectoryForcedRegressive), 50);
  EXPECT_GT(steps_[50].position, steps_[1].position + 500.0);
  EXPECT_TRUE(surfaces_.empty());  // the fall begins with the record
}

// The default run's first rise slows to its top at step 25: the
// transgression ends before, and the maximum flooding surface lies on the
// time line of the most landward shoreline, with normal regression above
// it and the basal surface of forced regression at the top of the rise.
TEST_F(RunTracts, MaximumFloodingSurfaceAtTheTurnOfTheShoreline) {
  RunFrom(0.0, 2000000, 0.02);
  ASSERT_GE(surfaces_.size(), 3u);
  EXPECT_EQ(surfaces_[0].kind, SurfaceMaximumRegressive);
  const KeySurfaceLine& mfs = surfaces_[1];
  EXPECT_EQ(mfs.kind, SurfaceMaximumFlooding);
  int landward = 1;
  for (int j = 1; j <= 50; ++j)
    if (steps_[static_cast<size_t>(j)].position < steps_[static_cast<size_t>(landward)].position) landward = j;
  EXPECT_EQ(mfs.frame, landward);
  EXPECT_LT(mfs.frame, 25);
  EXPECT_EQ(steps_[static_cast<size_t>(mfs.frame)].tract, TractTransgressive);
  for (int j = mfs.frame + 1; j <= 25; ++j) {
    EXPECT_EQ(steps_[static_cast<size_t>(j)].tract, TractHighstand) << j;
    EXPECT_EQ(steps_[static_cast<size_t>(j)].trajectory, TrajectoryNormalRegressive) << j;
  }
  EXPECT_EQ(surfaces_[2].kind, SurfaceBasalForcedRegression);
  EXPECT_EQ(surfaces_[2].frame, 25);
  EXPECT_EQ(steps_[26].tract, TractFallingStage);
}

}  // namespace
