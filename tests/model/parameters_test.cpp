// Defaults, grain-size classes, transport lengths and the refusals of
// parameters the model cannot run with.
#include <cmath>
#include <string>

#include "tests/model/model_fixture.h"

namespace {

TEST_F(ModelTest, DefaultsGiveTimeLinesAndClassDiameters) {
  EXPECT_EQ(gParams.nx, 100);
  EXPECT_EQ(gParams.dx, 50);
  EXPECT_EQ(gParams.end_of_tms, 2000000);
  EXPECT_EQ(gParams.dt, 5000);
  EXPECT_EQ(gParams.nframes, 401);
  EXPECT_EQ(nGrSz, 5);
  const double expected[] = {707.107, 324.210, 148.651, 68.157, 31.25};
  // Three decimals: half a unit of the third.
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(gGrSz[c], expected[c], 5e-4) << "class " << c;
  EXPECT_EQ(gGrSz[4], 31.25);  // 1000 * 2^-5, exact
  EXPECT_EQ(gParams.wellpositions[0], 50);
  EXPECT_EQ(gParams.wellpositions[1], 56);
  EXPECT_EQ(gParams.wellpositions[2], 63);
  EXPECT_EQ(gParams.timelineInterval, 10);
  EXPECT_EQ(gParams.fault_position, 100);
  EXPECT_EQ(gParams.fault_type, 1);
  EXPECT_EQ(mean_sl, 0.0);
  EXPECT_EQ(base_thickness, 100.0);
  EXPECT_EQ(gParams.minimum_ss, 0.02);
  EXPECT_EQ(gParams.amplitude_sl, 5);
}

// The worked transport lengths are given to two decimals.
TEST_F(ModelTest, TransportLengthsForTwoSpacings) {
  ComputeTransportLengths();
  const double at50[] = {117.75, 164.46, 492.57, 787.79, 959.48};  // two decimals: 0.005 is half a unit
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(transportLength[c], at50[c], 0.005) << "class " << c;

  gParams.dx = 100;
  ComputeTransportLengths();
  const double at100[] = {149.49, 193.94, 518.90, 813.61, 985.15};  // two decimals, as above
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(transportLength[c], at100[c], 0.005) << "class " << c;
}

TEST_F(ModelTest, ClassOfExactly125MicrometresTakesFineFormula) {
  gGrSz[2] = 125.0;
  ComputeTransportLengths();
  EXPECT_DOUBLE_EQ(transportLength[2], 700.0);
}

TEST_F(ModelTest, TimeStepOf3000GivesSixHundredSixtySevenTimeLines) {
  gParams.dt = 3000;
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(gParams.nframes, 667);
}

struct Refusal {
  const char* name;
  void (*apply)();
  const char* mentions;  // a word the message must contain
};

const Refusal kRefusals[] = {
    {"dt zero", [] { gParams.dt = 0; }, "dt"},
    {"dt negative", [] { gParams.dt = -5000; }, "dt"},
    {"too many time lines", [] { gParams.end_of_tms = 32767 * 5000; }, "32767"},
    {"end time negative", [] { gParams.end_of_tms = -10000; }, "end time"},
    {"nx below two", [] { gParams.nx = 1; }, "nx"},
    {"nx at 32767", [] { gParams.nx = 32767; }, "nx"},
    {"dx zero", [] { gParams.dx = 0; }, "dx"},
    {"dx negative", [] { gParams.dx = -50; }, "dx"},
    {"dy zero", [] { gParams.dy = 0; }, "dy"},
    {"dy negative", [] { gParams.dy = -0.5; }, "dy"},
    // Values that parse from a file or a dialog field ("nan", "inf", 1e308)
    // but make every elevation or sea level nan.
    {"dy infinite", [] { gParams.dy = HUGE_VAL; }, "dy"},
    {"dy too steep", [] { gParams.dy = 1e307; }, "h0 - nx * dy"},
    {"h0 nan", [] { gParams.h0 = std::nan(""); }, "h0"},
    {"sea-level period zero", [] { gParams.wavelength_sl = 0; }, "period"},
    {"sea-level period denormal", [] { gParams.wavelength_sl = 1e-310; }, "period"},
    {"sea-level phase huge", [] { gParams.phase_sl = 1e308; }, "phase"},
    {"sea-level amplitude nan", [] { gParams.amplitude_sl = std::nan(""); }, "amplitude"},
    {"supply period infinite", [] { gParams.wavelength_ss = HUGE_VAL; }, "sediment-supply"},
    {"supply minimum nan", [] { gParams.minimum_ss = std::nan(""); }, "sediment-supply"},
};

TEST_F(ModelTest, RefusesParametersTheModelCannotRunWith) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    SetStartupModelDefaults();
    ASSERT_EQ(PrepareRun(), 1);
    boxes_.clear();
    refusal.apply();
    EXPECT_EQ(CheckModelParameters(), 0);
    gSimDone = 1;
    EXPECT_EQ(PrepareRun(), 0);
    EXPECT_EQ(gArraysAllocated, 0);
    EXPECT_EQ(gStratFrame, nullptr);
    EXPECT_EQ(gTopo, nullptr);
    EXPECT_EQ(gSimDone.load(), 0);
    ASSERT_EQ(boxes_.boxes().size(), 2u);  // CheckModelParameters, then PrepareRun
    EXPECT_EQ(boxes_.boxes()[1].caption, "Error");
    EXPECT_NE(boxes_.boxes()[1].text.find(refusal.mentions), std::string::npos)
        << boxes_.boxes()[1].text;
  }
}

TEST_F(ModelTest, AcceptsTheLimitsThemselves) {
  gParams.nx = 2;  // the smallest grid runs: shoreline and wave base at node 1
  gParams.h0 = 0.5;
  gParams.end_of_tms = 20 * gParams.dt;
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  EXPECT_EQ(gSimDone.load(), 1);
  for (int f = 1; f < gParams.nframes; ++f) EXPECT_EQ(gFacies[f][1], FaciesShelf) << f;
  SetStartupModelDefaults();
  gParams.end_of_tms = 32766 * 100;
  gParams.dt = 100;  // 32767 time lines
  gParams.nx = 10;
  EXPECT_EQ(PrepareRun(), 1);
  EXPECT_EQ(gParams.nframes, 32767);
  SetStartupModelDefaults();
  gParams.wavelength_sl = -500000;  // a negative period only turns the sine round
  gParams.phase_sl = 1e6;
  EXPECT_EQ(PrepareRun(), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
}

}  // namespace
