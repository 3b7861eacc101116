// Pixel checks of the section renderer on a hand-filled 20-node section:
// 1000 x 700 picture, plot area 900 x 600, 45 px per node; vertical window
// -10 .. 20 m, 20 px per metre; four uniform 2 m layers on a slope falling
// from 5 m at node 0 by 0.5 m per node.
#include <gtest/gtest.h>

#include <string>

#include "model/curves.h"
#include "section_fixture.h"

namespace {

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestWindow();
    DepositUniform(2.0, FaciesUpperShoreface, 32.0);
  }
  static Colour Slot(int slot) { return gBrush[slot].colour; }
};

// Cell (2, 7) lies between 3.5 m and 5.5 m: its centre is (365, 360).
TEST_F(Render, KnownCellTakesItsSlot) {
  gMedian[2][7] = 316.0;  // slot 100, (0, 255, 87)
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(365, 360), MakeRgb(0, 255, 87)));
  EXPECT_TRUE(SameColour(Pixel(365, 390), Slot(0))) << "cell (1, 7) below";
  EXPECT_TRUE(SameColour(Pixel(410, 360), Slot(0))) << "cell (2, 8) beside";
  EXPECT_TRUE(SameColour(Pixel(365, 280), Slot(0))) << "cell (4, 7) above";
  EXPECT_TRUE(SameColour(Pixel(365, 250), kWhite)) << "above the section";
  EXPECT_TRUE(SameColour(Pixel(380, 432), kWhite)) << "below the base";
}

TEST_F(Render, EachPropertyUsesItsLimits) {
  gSorting[2][7] = 1.3;  // half-way 1.0 .. 1.6: slot 100
  gPerm[2][7] = 1500.0;  // at the upper limit: slot 199
  gPoro[2][7] = 0.30;    // below the lower limit: slot 0
  const struct {
    DisplayProperty property;
    int slot;
  } cases[] = {{DisplayProperty::Sorting, 100}, {DisplayProperty::Permeability, 199}, {DisplayProperty::Porosity, 0}};
  for (const auto& c : cases) {
    gView.property = c.property;
    RenderPicture();
    EXPECT_TRUE(SameColour(Pixel(365, 360), Slot(c.slot))) << static_cast<int>(c.property);
  }
}

TEST_F(Render, FaciesFills) {
  gView.property = DisplayProperty::Facies;
  gFacies[2][7] = FaciesLagoon;
  gFacies[2][8] = FaciesEroded;
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(365, 360), MakeRgb(0, 146, 100)));
  EXPECT_TRUE(SameColour(Pixel(365, 390), MakeRgb(255, 127, 0)));
  int black = 0, white = 0;
  for (int y = 358; y < 375; ++y)
    for (int x = 395; x < 425; ++x) {
      black += Pixel(x, y) == kBlack;
      white += Pixel(x, y) == kWhite;
    }
  EXPECT_GT(black, 10) << "the eroded cell is hatched";
  EXPECT_GT(white, 3 * black);
}

// Before a run (gSimDone clear) and with grid None: no cells, but the base ticks.
TEST_F(Render, NoCellsBeforeARunOrWithoutGrid) {
  for (int variant = 0; variant < 2; ++variant) {
    gSimDone = variant == 0 ? 0 : 1;
    gView.gridDisplay = variant == 0 ? GridDisplay::Cornerpoints : GridDisplay::NoGrid;
    RenderPicture();
    EXPECT_TRUE(SameColour(Pixel(365, 360), kWhite)) << variant;
    // Tick of node 5 (base at 2.5 m) from y = 405, above its label.
    EXPECT_TRUE(SameColour(Pixel(275, 405), kBlack)) << variant;
    EXPECT_TRUE(SameColour(Pixel(275, 410), kBlack)) << variant;
    EXPECT_TRUE(SameColour(Pixel(275, 404), kWhite)) << variant;
    // Node 6 (base at 2 m): the short tick, rows 415 .. 424.
    EXPECT_TRUE(SameColour(Pixel(320, 415), kBlack)) << variant;
    EXPECT_TRUE(SameColour(Pixel(320, 424), kBlack)) << variant;
    EXPECT_TRUE(SameColour(Pixel(320, 425), kWhite)) << variant;
  }
}

TEST_F(Render, TimeLinesEveryInterval) {
  const struct {
    int interval;
    bool line;
  } cases[] = {{2, true}, {1, true}, {3, false}, {0, false}, {-1, false}};
  // Time line 2 at node 7 lies at 5.5 m, y = 340; time line 3 at y = 320.
  for (const auto& c : cases) {
    gParams.timelineInterval = static_cast<int16_t>(c.interval);
    RenderPicture();
    int found = 0;
    for (int y = 338; y <= 342; ++y) found += Pixel(365, y) == kBlack;
    EXPECT_EQ(found > 0, c.line) << "interval " << c.interval;
  }
}

// Flattened layouts draw the chosen surface level at its elevation at the
// centre node (10): the top at 8 m (y 290), the base at 0 m (y 450).
TEST_F(Render, FlattenedSurfacesAreLevel) {
  gView.layout = PlotLayout::FlattenedToTop;
  RenderPicture();
  for (int x : {150, 510, 860}) {
    EXPECT_TRUE(SameColour(Pixel(x, 292), Slot(0))) << x;
    EXPECT_TRUE(SameColour(Pixel(x, 287), kWhite)) << x;
  }
  gView.layout = PlotLayout::FlattenedToBase;
  RenderPicture();
  for (int x : {150, 510, 860}) {
    EXPECT_TRUE(SameColour(Pixel(x, 447), Slot(0))) << x;
    EXPECT_TRUE(SameColour(Pixel(x, 452), kWhite)) << x;
  }
}

// Beside the Wheeler diagram, in the right margin (columns 956 .. 994), the
// sea level of each step at the middle of its row: a curve rising from -1 m
// (step 1) to 2 m (step 4) on a scale from -1.18 to 2.18 m. The other
// layouts keep the margin white.
TEST_F(Render, WheelerShowsTheSeaLevelOfEveryStepBesideIt) {
  gSeaLevelCurve.time = {0, 4.0 * gParams.dt};
  gSeaLevelCurve.value = {-2, 2};
  auto curveColumn = [](int y) {
    for (int x = 950; x < 1000; ++x)
      if (SameColour(Pixel(x, y), MakeRgb(0, 70, 200))) return x;
    return -1;
  };
  gView.layout = PlotLayout::Normal;
  RenderPicture();
  for (int y = 50; y < 650; ++y) ASSERT_EQ(curveColumn(y), -1) << y;
  for (int y = 0; y < 700; y += 7)
    for (int x = 951; x < 1000; ++x) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << "," << y;

  gView.layout = PlotLayout::Wheeler;
  RenderPicture();
  for (int i = 1; i <= 4; ++i) {
    const double z = -2.0 + i;
    const int expected = static_cast<int>(956 + (z + 1.18) / 3.36 * 38);
    const int found = curveColumn(FrameToY(i - 0.5));
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_GE(found, expected - 2);
    EXPECT_LE(found, expected + 2);
  }
  EXPECT_EQ(curveColumn(FrameToY(4) - 5), -1) << "nothing above the diagram";
  SetModelDefaults();
}

// Wheeler: every cell a rectangle one node wide and one time line high
// (120 px: W(k) = 650 - 120 k), eroded cells hatched, cells without
// deposition white, and a cell without deposit coloured from its neighbour.
TEST_F(Render, WheelerCellsAreEqualRectangles) {
  gView.layout = PlotLayout::Wheeler;
  for (int i = 1; i <= 4; ++i)
    for (int j = 0; j <= 20; ++j) gMedian[i][j] = (i + j) % 2 ? 600.0 : 32.0;
  for (int j = 0; j <= 3; ++j) gFacies[1][j] = FaciesEroded;
  for (int j = 5; j <= 8; ++j) gFacies[2][j] = FaciesNoDeposition;
  gErosionThickness[3][9] = 0.0;  // right neighbour 10 has a deposit
  gMedian[3][10] = 316.0;
  gErosionThickness[3][12] = gErosionThickness[3][13] = 0.0;  // left neighbour 11
  gMedian[3][11] = 600.0;
  RenderPicture();

  for (int i = 1; i <= 4; ++i)
    for (int j = 4; j <= 19; ++j) {
      if (i == 2 && j <= 8) continue;
      if ((i == 2 || i == 3) && j >= 9 && j <= 13) continue;  // beside the special cells
      const Colour expected = Slot((i + j) % 2 ? 199 : 0);
      const int xl = NodeToX(j - 0.5), xr = NodeToX(j + 0.5);
      const int top = FrameToY(i), bottom = FrameToY(i - 1);
      SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
      EXPECT_TRUE(SameColour(Pixel(xl, top), expected));
      EXPECT_TRUE(SameColour(Pixel(xr - 1, bottom - 1), expected));
      EXPECT_FALSE(Pixel(xr, top) == expected) << "next cell starts at X(j + 0.5)";
      if (i < 4) {
        EXPECT_FALSE(Pixel(xl, top - 1) == expected) << "next row starts at W(i)";
      }
    }
  EXPECT_TRUE(SameColour(Pixel(NodeToX(9), 350), MakeRgb(0, 255, 87)));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(12), 350), Slot(199)));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(13), 350), Slot(199)));
  for (int j = 5; j <= 8; ++j) EXPECT_TRUE(SameColour(Pixel(NodeToX(j), 470), kWhite)) << j;

  // The hatch: black lines rising to the right over white.
  int black = 0, white = 0, rising = 0;
  for (int y = FrameToY(1) + 1; y < FrameToY(0) - 1; ++y)
    for (int x = NodeToX(0.5) + 1; x < NodeToX(3.5) - 1; ++x) {
      const Colour c = Pixel(x, y);
      if (c == kWhite) ++white;
      if (c != kBlack) continue;
      ++black;
      rising += Pixel(x + 1, y - 1) == kBlack;
    }
  EXPECT_GT(black, 100);
  EXPECT_GT(white, 3 * black);
  EXPECT_EQ(rising, black);
}

// Zoomed in so that cells spill over the plot area on the left, the top and
// the bottom (nodes 5 .. 9 get cells, 180 px each; 1 .. 4 m, 200 px per
// metre): the margins are white.
TEST_F(Render, MarginsAreWhite) {
  gView.firstNode = 5;
  gView.lastNode = 10;
  gView.elevBottom = 1;
  gView.elevTop = 4;
  RenderPicture();
  EXPECT_FALSE(Pixel(52, 52) == kWhite) << "cells reach the plot area's corner";
  EXPECT_FALSE(Pixel(858, 52) == kWhite);
  EXPECT_FALSE(Pixel(858, 648) == kWhite);
  EXPECT_TRUE(SameColour(Pixel(862, 300), kWhite)) << "node lastNode gets no cell";
  for (int y = 0; y < 700; ++y) {
    for (int x = 950; x < 1000; ++x) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << ", " << y;
    for (int x = 0; x < 5; ++x) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << ", " << y;
  }
  for (int x = 0; x < 1000; ++x) {
    for (int y = 0; y < 10; ++y) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << ", " << y;
    for (int y = 691; y < 700; ++y) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << ", " << y;
  }
}

// Degenerate views and limits draw without reading outside the arrays or
// dividing by zero (checked by the sanitizer build).
TEST_F(Render, DegenerateViews) {
  struct Case {
    const char* what;
    int first, last, bottom, top;
  };
  const Case cases[] = {{"zero height", 0, 20, 5, 5},  {"zero width", 7, 7, -10, 20},
                        {"inverted", 15, 5, 20, -10},   {"beyond the grid", -10, 40, -10, 20},
                        {"one node at the end", 19, 20, -10, 20}};
  gView.grainMin = gView.grainMax = 100.0;
  for (const Case& c : cases) {
    for (PlotLayout layout : {PlotLayout::Normal, PlotLayout::FlattenedToTop, PlotLayout::FlattenedToBase, PlotLayout::Wheeler})
      for (GridDisplay grid : {GridDisplay::Cornerpoints, GridDisplay::Columns}) {
        gView.firstNode = c.first;
        gView.lastNode = c.last;
        gView.elevBottom = c.bottom;
        gView.elevTop = c.top;
        gView.layout = layout;
        gView.gridDisplay = grid;
        gView.centreNode = static_cast<int16_t>(c.last + 5);
        gParams.timelineInterval = 1;
        RenderPicture();
      }
    SUCCEED() << c.what;
  }
  // Equal colour limits: every cell takes slot 0.
  gView = ViewState{};
  gView.picWidth = 1000;
  gView.picHeight = 700;
  SetViewWindowDefaults();
  SetViewModelDefaults();
  gView.elevBottom = -10;
  gView.grainMin = gView.grainMax = 100.0;
  RenderPicture();
  EXPECT_TRUE(SameColour(Pixel(365, 360), Slot(0)));
}

TEST_F(Render, SelectDisplayPropertyChecksSetsAndRedraws) {
  static int checked = 0, copies = 0;
  checked = copies = 0;
  SetPropertyMenuCheckHook([](int id) { checked = id; });
  SetPictureCopyHook([] { ++copies; });
  gFacies[2][7] = FaciesLagoon;
  SelectDisplayProperty(11870);
  EXPECT_EQ(checked, 11870);
  EXPECT_EQ(gView.property, DisplayProperty::Facies);
  EXPECT_EQ(copies, 1);
  EXPECT_TRUE(SameColour(Pixel(365, 360), MakeRgb(0, 146, 100)));
  SetPropertyMenuCheckHook(nullptr);
  SetPictureCopyHook(nullptr);
}

TEST_F(Render, RefreshPictureCopiesThroughTheHook) {
  static int copies = 0;
  copies = 0;
  SetPictureCopyHook([] { ++copies; });
  gMedian[2][7] = 316.0;
  RefreshPicture();
  EXPECT_EQ(copies, 1);
  EXPECT_TRUE(SameColour(Pixel(365, 360), MakeRgb(0, 255, 87)));
  SetPictureCopyHook(nullptr);
  RefreshPicture();
  EXPECT_EQ(copies, 1);
}

}  // namespace
