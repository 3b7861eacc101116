// Colour scale rules and the view commands: worked values of the HLS rule,
// the slot mapping, and the windows before and after each zoom and
// vertical-scale command.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/colours.h"
#include "display/view.h"
#include "model/parameters.h"

namespace {

struct RgbCase {
  double hue, saturation, lightness;
  int r, g, b;
};

TEST(HlsToRgb, WorkedValues) {
  const RgbCase cases[] = {
      {0.0, 0.0, 0.5, 127, 127, 127},  // grey
      {0.0, 1.0, 0.5, 255, 0, 0},      // red
      {0.3, 0.0009, 1.0, 255, 255, 255},
  };
  for (const RgbCase& c : cases) {
    const Colour rgb = HlsToRgb(c.hue, c.saturation, c.lightness);
    EXPECT_EQ(RedOf(rgb), c.r) << c.hue;
    EXPECT_EQ(GreenOf(rgb), c.g) << c.hue;
    EXPECT_EQ(BlueOf(rgb), c.b) << c.hue;
  }
}

TEST(Rainbow, SlotsFollowTheRule) {
  CreateDrawingResources();
  const struct {
    int slot, r, g, b;
  } rows[] = {{0, 175, 0, 255},   {30, 0, 3, 255},    {70, 0, 243, 255}, {100, 0, 255, 87},
              {120, 31, 255, 0},  {160, 255, 239, 0}, {199, 255, 5, 0},  {200, 255, 0, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(gBrush[row.slot].kind, BrushSolid);
    EXPECT_EQ(gBrush[row.slot].colour, MakeRgb(row.r, row.g, row.b)) << "slot " << row.slot;
  }
  for (int i = 201; i < 208; ++i) EXPECT_EQ(gBrush[i].kind, BrushNull) << i;
  EXPECT_EQ(gBrush[208].kind, BrushHatchBDiag);
  EXPECT_EQ(gBrush[208].colour, MakeRgb(0, 0, 0));
  EXPECT_EQ(gBrush[210].colour, MakeRgb(0, 146, 100));
  EXPECT_EQ(gBrush[214].colour, MakeRgb(79, 50, 0));
}

TEST(ColourIndex, ClampsAndMaps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value, lower, upper;
    int slot;
  } cases[] = {
      {316, 32, 600, 100},  {600, 32, 600, 199}, {32, 32, 600, 0},     {-5, 32, 600, 0},
      {10000, 0, 1500, 199}, {0, 0, 1500, 0},    {nan, 0, 1500, 0},    {1e300, 0, 1500, 199},
      // Equal limits: no division by zero, slot 0.
      {5, 1.0, 1.0, 0},     {0.5, 1.0, 1.0, 0},   {0.35, 0.35, 0.35, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColourIndex(c.value, c.lower, c.upper), c.slot) << c.value << " in " << c.lower << ".." << c.upper;
}

// The view commands against a 100-node grid, h0 20, dy 0.5, picture
// 1100 x 700 (plot area 1000 x 600: 10 px per node).
class ViewCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SetModelDefaults();
    gView.picWidth = 1100;
    gView.picHeight = 700;
    SetViewWindowDefaults();
    SetViewModelDefaults();
  }
  static void SetWindow(int first, int last, int bottom, int top) {
    gView.firstNode = first;
    gView.lastNode = last;
    gView.elevBottom = bottom;
    gView.elevTop = top;
    gView.centreNode = static_cast<int16_t>((first + last) / 2);
    UpdateViewTransform();
  }
  static void ExpectWindow(int first, int last, int bottom, int top, const char* what) {
    EXPECT_EQ(gView.firstNode, first) << what;
    EXPECT_EQ(gView.lastNode, last) << what;
    EXPECT_EQ(gView.elevBottom, bottom) << what;
    EXPECT_EQ(gView.elevTop, top) << what;
    EXPECT_EQ(gView.centreNode, (first + last) / 2) << what;  // set by every command, kept by the rest
  }
};

TEST_F(ViewCommands, Defaults) {
  ExpectWindow(0, 100, -40, 20, "start-up");
  UpdateViewTransform();
  EXPECT_DOUBLE_EQ(gView.pxPerNode, 10.0);
  EXPECT_DOUBLE_EQ(gView.pxPerMetre, 10.0);
  EXPECT_EQ(NodeToX(0), 50);
  EXPECT_EQ(NodeToX(10.5), 155);
  EXPECT_EQ(ElevationToY(20), 50);
  EXPECT_EQ(ElevationToY(-40), 650);
}

TEST_F(ViewCommands, TableOfWindows) {
  struct Case {
    const char* what;
    int first, last, bottom, top;  // before
    void (*command)();
    int first2, last2, bottom2, top2;  // after
  };
  const Case cases[] = {
      {"zoom full", 10, 40, -5, 5, [] { ZoomFull(); }, 0, 100, -30, 20},
      {"reset view", 10, 40, -5, 5, [] { ResetView(); }, 0, 100, -30, 20},
      {"vertical full keeps nodes", 10, 40, -5, 5, [] { VerticalFull(); }, 10, 40, -30, 20},
      {"enlarge", 0, 100, -40, 20, [] { VerticalEnlarge(); }, 0, 100, -25, 5},
      {"enlarge 1 m", 0, 100, 3, 4, [] { VerticalEnlarge(); }, 0, 100, 3, 4},
      {"reduce", 0, 100, -40, 20, [] { VerticalReduce(); }, 0, 100, -70, 50},
      // Zoom in at node 10 of 0 .. 100: half 50, clamped on the left.
      {"zoom in at node 10", 0, 100, -40, 20, [] { ZoomAtClick(MouseMode::ZoomIn, 150, 350); }, 0, 35, -25, 5},
      // 3 nodes: half becomes 2, the window 2 nodes around the click, vertical unchanged.
      {"zoom in on 3 nodes", 40, 43, -40, 20, [] { ZoomAtClick(MouseMode::ZoomIn, 550, 350); }, 40, 42, -40, 20},
      {"zoom out from full", 0, 100, -40, 20, [] { ZoomAtClick(MouseMode::ZoomOut, 0, 0); }, 0, 100, -70, 50},
      {"zoom out", 40, 60, -10, 10, [] { ZoomAtClick(MouseMode::ZoomOut, 999, 999); }, 30, 70, -20, 20},
      {"idle", 40, 60, -10, 10, [] { ZoomAtClick(MouseMode::Idle, 500, 300); }, 40, 60, -10, 10},
      // Near the right end the 2-node floor moves the window left.
      {"zoom in at the last node", 98, 100, -40, 20, [] { ZoomAtClick(MouseMode::ZoomIn, 1050, 350); }, 98, 100, -40, 20},
  };
  for (const Case& c : cases) {
    SetWindow(c.first, c.last, c.bottom, c.top);
    c.command();
    ExpectWindow(c.first2, c.last2, c.bottom2, c.top2, c.what);
  }
}

// A zoom-in click on a window only a few metres high must not leave a
// window of zero height; the transform never divides by zero.
TEST_F(ViewCommands, NoEmptyWindows) {
  SetWindow(0, 100, 0, 1);
  ZoomAtClick(MouseMode::ZoomIn, 550, 400);
  EXPECT_GE(gView.elevTop - gView.elevBottom, 1);
  for (int i = 0; i < 20; ++i) {
    UpdateViewTransform();
    ZoomAtClick(MouseMode::ZoomIn, 550, 400);
  }
  EXPECT_GE(gView.lastNode - gView.firstNode, 2);
  EXPECT_GE(gView.elevTop - gView.elevBottom, 1);

  gView.elevBottom = gView.elevTop = 7;  // as the settings dialog may leave it
  gView.firstNode = gView.lastNode = 12;
  UpdateViewTransform();
  EXPECT_TRUE(std::isfinite(gView.pxPerNode));
  EXPECT_TRUE(std::isfinite(gView.pxPerMetre));
  gView.layout = PlotLayout::Wheeler;
  gParams.nframes = 0;
  UpdateViewTransform();
  EXPECT_TRUE(std::isfinite(gView.pxPerMetre));
}

// Repeated reduction and zoom-out stop growing the window at a bound
// instead of overflowing.
TEST_F(ViewCommands, GrowthIsBounded) {
  for (int i = 0; i < 40; ++i) VerticalReduce();
  const int bottom = gView.elevBottom, top = gView.elevTop;
  EXPECT_GT(top - bottom, 10000);
  EXPECT_LE(top, 32767);
  EXPECT_GE(bottom, -32768);
  for (int i = 0; i < 40; ++i) ZoomAtClick(MouseMode::ZoomOut, 0, 0);
  EXPECT_EQ(gView.elevBottom, bottom);
  EXPECT_EQ(gView.elevTop, top);
}

TEST_F(ViewCommands, PropertyCommands) {
  const struct {
    int id;
    DisplayProperty property;
  } cases[] = {{11856, DisplayProperty::GrainSize}, {11859, DisplayProperty::Sorting}, {11857, DisplayProperty::Permeability}, {11860, DisplayProperty::Porosity}, {11870, DisplayProperty::Facies}};
  for (const auto& c : cases) {
    EXPECT_EQ(SetDisplayPropertyFromCommand(c.id), 1);
    EXPECT_EQ(gView.property, c.property);
  }
  EXPECT_EQ(SetDisplayPropertyFromCommand(11863), 0);
  EXPECT_EQ(gView.property, DisplayProperty::Facies);
}

}  // namespace
