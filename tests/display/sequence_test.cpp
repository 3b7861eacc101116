// Pixel checks of the "Systems tract" display on the hand-filled 20-node
// section (1000 x 700 picture, 45 px per node) with a step record laid in
// by hand: two highstand steps, then two falling-stage steps, so the basal
// surface of forced regression follows time line 2.
#include <gtest/gtest.h>

#include "analysis/tracts.h"
#include "display/sequence.h"
#include "model/steprecord.h"
#include "section_fixture.h"

namespace {

class Sequence : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestWindow();
    DepositUniform(2.0, FaciesUpperShoreface, 200.0);
    const double sea[5] = {0.0, 0.2, 0.4, 0.2, 0.0};
    const double shore[5] = {200, 300, 400, 450, 500};  // nodes 4, 6, 8, 9, 10
    for (int j = 0; j < 5; ++j) {
      gStepRecord.seaLevel[static_cast<size_t>(j)] = sea[j];
      gStepRecord.shoreline[static_cast<size_t>(j)] = shore[j];
    }
    gStepRecord.steps = 4;
    gView.property = DisplayProperty::Tracts;
  }
  void TearDown() override {
    gView.property = DisplayProperty::GrainSize;
    gView.layout = PlotLayout::Normal;
  }
  static Colour Fill(SystemsTract t) { return TractBrush(t).colour; }
  // A pixel of colour c within a pixel of (x, y).
  static bool Near(int x, int y, Colour c) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Pixel(x + dx, y + dy) == c) return true;
    return false;
  }
};

// Wheeler rows of 120 px: row f spans FrameToY(f - 1) .. FrameToY(f), with
// FrameToY(k) = 650 - 120 k.
TEST_F(Sequence, WheelerRowsTakeTheirTractAndTheSurfaceItsColour) {
  std::vector<TrajectoryStep> steps;
  std::vector<KeySurfaceLine> surfaces;
  ASSERT_TRUE(TrajectoryOfRun(steps, surfaces));
  ASSERT_EQ(surfaces.size(), 1u);
  ASSERT_EQ(surfaces[0].kind, SurfaceBasalForcedRegression);
  ASSERT_EQ(surfaces[0].frame, 2);

  gFacies[3][17] = FaciesEroded;  // layer 3 at node 17 removed: layer 4 rests on a truncation
  gErosionThickness[3][17] = 0;
  gView.layout = PlotLayout::Wheeler;
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(725, 590), Fill(TractHighstand))) << "row 1, node 15";
  EXPECT_TRUE(SameColour(Pixel(725, 470), Fill(TractHighstand))) << "row 2";
  EXPECT_TRUE(SameColour(Pixel(725, 350), Fill(TractFallingStage))) << "row 3";
  EXPECT_TRUE(SameColour(Pixel(725, 230), Fill(TractFallingStage))) << "row 4";
  EXPECT_TRUE(SameColour(Pixel(725, 410), KeySurfaceColour(SurfaceBasalForcedRegression)));
  EXPECT_TRUE(SameColour(Pixel(100, 410), KeySurfaceColour(SurfaceBasalForcedRegression)))
      << "across the whole window";
  EXPECT_TRUE(SameColour(Pixel(815, 290), kUnconformityColour)) << "top of the removed cell";
  EXPECT_FALSE(SameColour(Pixel(725, 290), kUnconformityColour)) << "a conformable boundary";
  // The trajectory from (320, 530) to (410, 410): black half-way.
  EXPECT_TRUE(Near(365, 470, kTrajectoryColour));
  // The legend: the highstand and falling-stage swatches.
  EXPECT_TRUE(SameColour(Pixel(80, 685), Fill(TractHighstand)));
  EXPECT_TRUE(SameColour(Pixel(170, 685), Fill(TractFallingStage)));
}

// A transgression ended by a fall: the MFS and the BSFR share time line 3;
// the MFS shows as a band around the BSFR.
TEST_F(Sequence, SurfacesOnOneTimeLineShowAsBands) {
  const double sea[5] = {0.0, 0.2, 0.4, 0.6, 0.4};
  const double shore[5] = {200, 150, 100, 90, 120};
  for (int j = 0; j < 5; ++j) {
    gStepRecord.seaLevel[static_cast<size_t>(j)] = sea[j];
    gStepRecord.shoreline[static_cast<size_t>(j)] = shore[j];
  }
  std::vector<TrajectoryStep> steps;
  std::vector<KeySurfaceLine> surfaces;
  ASSERT_TRUE(TrajectoryOfRun(steps, surfaces));
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[0].kind, SurfaceMaximumFlooding);
  EXPECT_EQ(surfaces[1].kind, SurfaceBasalForcedRegression);
  EXPECT_EQ(surfaces[0].frame, 3);
  EXPECT_EQ(surfaces[1].frame, 3);
  gView.layout = PlotLayout::Wheeler;
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(725, 290), KeySurfaceColour(SurfaceBasalForcedRegression)));
  EXPECT_TRUE(SameColour(Pixel(725, 292), KeySurfaceColour(SurfaceMaximumFlooding)));
  EXPECT_TRUE(SameColour(Pixel(725, 288), KeySurfaceColour(SurfaceMaximumFlooding)));
}

// Normal layout: time line 2 lies at 1.5 m at node 15 (y 420); the surface
// follows it where it was a surface of deposition.
TEST_F(Sequence, SectionCellsAndTheSurfaceOnItsTimeLine) {
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(725, 420), KeySurfaceColour(SurfaceBasalForcedRegression)));
  EXPECT_TRUE(SameColour(Pixel(725, 460), Fill(TractHighstand))) << "layer 1 or 2 below";
  EXPECT_TRUE(SameColour(Pixel(725, 380), Fill(TractFallingStage))) << "layer 3 above";
  // Bare ground: no deposit at node 15 in layers 2 and 3, no surface there.
  for (int f : {2, 3}) gErosionThickness[f][15] = 0;
  BuildFrames();
  RenderPicture();
  EXPECT_FALSE(SameColour(Pixel(725, 400), KeySurfaceColour(SurfaceBasalForcedRegression)));
  EXPECT_FALSE(SameColour(Pixel(725, 420), KeySurfaceColour(SurfaceBasalForcedRegression)));
}

// Other properties draw none of it: the same pixels show the grain size.
TEST_F(Sequence, OtherPropertiesDrawNoTractsOrSurfaces) {
  gView.layout = PlotLayout::Wheeler;
  for (DisplayProperty p : {DisplayProperty::GrainSize, DisplayProperty::Facies}) {
    gView.property = p;
    RenderPicture();
    for (int y : {590, 350, 410})
      for (SystemsTract t : {TractHighstand, TractFallingStage})
        EXPECT_FALSE(SameColour(Pixel(725, y), Fill(t))) << static_cast<int>(p) << " " << y;
    EXPECT_FALSE(SameColour(Pixel(725, 410), KeySurfaceColour(SurfaceBasalForcedRegression)));
    EXPECT_FALSE(Near(365, 470, kTrajectoryColour));
  }
}

}  // namespace
