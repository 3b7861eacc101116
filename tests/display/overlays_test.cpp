// Legend, axis and wells: pixel checks on the picture and the texts they
// write, recorded by a surface that keeps every TextOut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/overlays.h"
#include "section_fixture.h"
#include "tests/support/null_surface.h"

namespace {

// Records the texts drawn; every other drawing is dropped.
class TextRecorder : public NullSurface<> {
 public:
  struct Text {
    int x, y, align;
    std::string text;
  };
  std::vector<Text> texts;
  int align = 0;

  void SetTextAlign(int flags) override { align = flags; }
  void TextOut(int x, int y, const char* text) override { texts.push_back({x, y, align, text}); }
};

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestWindow();
    DepositUniform(2.0, FaciesLagoon, 32.0);
  }
};

// The bar: slot i covers columns marginX + 2i and + 2i + 1 of rows h - 20 .. h - 12.
TEST_F(Overlays, ColourBarFollowsTheRainbow) {
  RenderPicture();
  const int y = 700 - 15;
  for (int i = 0; i < 200; ++i) {
    const Colour expected = HlsToRgb((200 - i) / 256.0, 1.0, 0.5);
    ASSERT_TRUE(SameColour(Pixel(50 + 2 * i, y), expected)) << "slot " << i;
    ASSERT_TRUE(SameColour(Pixel(51 + 2 * i, y), expected)) << "slot " << i;
  }
  EXPECT_TRUE(SameColour(Pixel(50, y), MakeRgb(175, 0, 255)));
  EXPECT_TRUE(SameColour(Pixel(449, y), MakeRgb(255, 5, 0)));
  EXPECT_TRUE(SameColour(Pixel(450, y), kWhite)) << "the bar is 400 pixels long";
  EXPECT_TRUE(SameColour(Pixel(110, 700 - 20), MakeRgb(0, 3, 255))) << "top row of the bar";
  EXPECT_TRUE(SameColour(Pixel(110, 700 - 11), kWhite)) << "bar ends at row h - 12";
  // Ticks rise from the bar's top row (h - 20) into the labels, whose
  // opaque cells (from h - 35, at most 12 px) cover their upper part.
  for (int m = 0; m <= 10; ++m) {
    EXPECT_TRUE(SameColour(Pixel(50 + 40 * m, 700 - 22), kBlack)) << "tick " << m;
    EXPECT_TRUE(SameColour(Pixel(50 + 40 * m + 2, 700 - 22), kWhite)) << "tick " << m;
  }
}

TEST_F(Overlays, FaciesSwatches) {
  gView.property = DisplayProperty::Facies;
  RenderPicture();
  const Colour fills[7] = {0, kWhite, MakeRgb(0, 146, 100), MakeRgb(255, 255, 0),
                           MakeRgb(255, 127, 0), MakeRgb(147, 93, 0), MakeRgb(79, 50, 0)};
  for (int i = 0; i < 7; ++i) {
    const int left = 50 + 80 * i;
    SCOPED_TRACE("swatch " + std::to_string(i));
    EXPECT_TRUE(SameColour(Pixel(left, 685), kBlack)) << "outline, left";
    EXPECT_TRUE(SameColour(Pixel(left + 59, 685), kBlack)) << "outline, right";
    EXPECT_TRUE(SameColour(Pixel(left + 30, 680), kBlack)) << "outline, top";
    EXPECT_TRUE(SameColour(Pixel(left + 30, 689), kBlack)) << "outline, bottom";
    EXPECT_TRUE(SameColour(Pixel(left + 60, 685), kWhite)) << "60 pixels wide";
    if (i == 0) {
      int black = 0;
      for (int x = left + 1; x < left + 59; ++x)
        for (int y = 681; y < 689; ++y) black += Pixel(x, y) == kBlack;
      EXPECT_GT(black, 30) << "hatched";
      EXPECT_LT(black, 8 * 58 / 2);
    } else {
      for (int x = left + 1; x < left + 59; x += 7) EXPECT_TRUE(SameColour(Pixel(x, 684), fills[i]));
    }
  }
  TextRecorder recorder;
  DrawLegend(recorder);
  const char* names[7] = {"eroded", "nondeposition", "lagoon", "barrier", "U. shoreface", "L. shoreface", "shelf"};
  ASSERT_EQ(recorder.texts.size(), 8u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(recorder.texts[static_cast<size_t>(i)].text, names[i]);
    EXPECT_EQ(recorder.texts[static_cast<size_t>(i)].x, 50 + 80 * i + 35);
    EXPECT_EQ(recorder.texts[static_cast<size_t>(i)].y, 665);
  }
  EXPECT_EQ(recorder.texts[7].text, "Facies");
  EXPECT_EQ(recorder.texts[7].x, 500);
  EXPECT_EQ(recorder.texts[7].y, 30);
}

TEST_F(Overlays, LegendLabelsAndTitles) {
  const struct {
    DisplayProperty property;
    const char* title;
    const char* first;
    const char* last;
  } cases[] = {{DisplayProperty::GrainSize, "Median grain size", "   32", "  600"},
               {DisplayProperty::Sorting, "Trask Sorting", "1.00", "1.60"},
               {DisplayProperty::Permeability, "Permeability", "      0", "   1500"},
               {DisplayProperty::Porosity, "Porosity", "0.32", "0.38"}};
  for (const auto& c : cases) {
    gView.property = c.property;
    TextRecorder recorder;
    DrawLegend(recorder);
    ASSERT_EQ(recorder.texts.size(), 12u) << c.title;
    EXPECT_EQ(recorder.texts[0].text, c.first);
    EXPECT_EQ(recorder.texts[10].text, c.last);
    EXPECT_EQ(recorder.texts[10].x, 450);
    EXPECT_EQ(recorder.texts[11].text, c.title);
    EXPECT_EQ(recorder.texts[11].align, AlignCentre | AlignTop);
  }
  gTimePassed = 2000000;
  TextRecorder recorder;
  DrawTimeCaption(recorder);
  ASSERT_EQ(recorder.texts.size(), 1u);
  EXPECT_EQ(recorder.texts[0].text, "Time passed:   2000000 ");
}

// Ticks of the axis are counted in column marginX - 3 (all ticks) and
// marginX - 5 (the long ones).
int CountBlack(int x) {
  int n = 0;
  for (int y = 0; y < gPicture->Height(); ++y) n += Pixel(x, y) == kBlack;
  return n;
}

// Renders the picture and checks its axis: all ticks, the long ones, and
// as many labels from `first` to `last`. Returns the labels.
TextRecorder ExpectAxis(int ticks, int longTicks, const char* first, const char* last) {
  RenderPicture();
  EXPECT_EQ(CountBlack(47), ticks);
  EXPECT_EQ(CountBlack(45), longTicks);
  TextRecorder recorder;
  DrawElevationAxis(recorder);
  EXPECT_EQ(recorder.texts.size(), static_cast<size_t>(longTicks));
  if (recorder.texts.empty()) return recorder;
  EXPECT_EQ(recorder.texts.front().text, first);
  EXPECT_EQ(recorder.texts.back().text, last);
  return recorder;
}

TEST(Axis, TicksOfAWindowAndOfTheWheelerLayout) {
  PrepareSection(20, 401, 1000, 900);
  DepositUniform(0.01, FaciesLagoon, 32.0);
  gView.elevBottom = -40;
  gView.elevTop = 20;  // 60 m: 61 ticks, labels every 5 m
  const TextRecorder normal = ExpectAxis(61, 13, "  -40", "   20");
  ASSERT_FALSE(normal.texts.empty());
  EXPECT_EQ(normal.texts.front().x, 42);
  // Centred on the tick at y = 850: 850 - 14 / 2.
  EXPECT_EQ(normal.texts.front().y, 843);

  gView.layout = PlotLayout::Wheeler;  // 0 .. 401 time lines, labels 0, 25, .., 400
  ExpectAxis(402, 17, "    0", "  400");
}

// A window below sea level: the ticks run up to trunc(hi + 0.5), which is
// one metre above hi when hi is negative.
TEST(Axis, NegativeTopGetsOneMoreTick) {
  PrepareSection(20, 5, 1000, 900);
  DepositUniform(0.01, FaciesLagoon, 32.0);
  gView.elevBottom = -25;
  gView.elevTop = -5;  // 40 px per metre; ticks -25 .. -4, the last at y = 10
  RenderPicture();
  EXPECT_EQ(CountBlack(47), 22);
  EXPECT_TRUE(SameColour(Pixel(47, 10), kBlack));
  gView.elevBottom = -21;
  gView.elevTop = -6;  // ticks -21 .. -5: the label of -5 is written too
  TextRecorder recorder;
  DrawElevationAxis(recorder);
  ASSERT_EQ(recorder.texts.size(), 4u);
  EXPECT_EQ(recorder.texts.front().text, "  -20");
  EXPECT_EQ(recorder.texts.back().text, "   -5");
}

// Well at node 10 (x = 500) with 5000 mD in every layer: the log's
// vertical strokes lie five node widths (225 px) to the left; 2-px pen.
TEST_F(Overlays, FiveThousandMillidarcyFiveNodesLeft) {
  gParams.wellpositions[1] = 10;
  for (int i = 1; i <= 4; ++i) gPerm[i][10] = 5000.0;
  RenderPicture();
  const int y = ElevationToY((gStratFrame[1][10] + gStratFrame[3][10]) / 2);  // mid-log
  const int stroke = 500 - 225;
  int left = -1, right = -1;
  for (int x = 190; x < 498; ++x)  // landward of 190 the base ticks of nodes 1 and 2 cross this row
    if (Pixel(x, y) == kBlack) {
      if (left < 0) left = x;
      right = x;
    }
  EXPECT_GE(left, stroke - 2);
  EXPECT_LE(right, stroke + 1);
  EXPECT_TRUE(SameColour(Pixel(500, y), kBlack)) << "the well line";
  // Below the log (under the base) the well line stops; above it the derrick.
  EXPECT_TRUE(SameColour(Pixel(500, ElevationToY(gStratFrame[0][10]) + 4), kWhite));
  const int top = ElevationToY(gStratFrame[4][10]) - 10;
  EXPECT_TRUE(SameColour(Pixel(500, top - 50), kBlack)) << "the mast";
}

// Wells outside the window draw nothing; at firstNode the well stands on
// the left edge of the plot area; 0 mD lies on the well line.
TEST_F(Overlays, WellsOutsideTheWindowAreSkipped) {
  gView.firstNode = 5;
  gView.lastNode = 15;
  gParams.wellpositions[0] = 4;
  gParams.wellpositions[1] = 16;
  gParams.wellpositions[2] = 5;
  RenderPicture();
  const int y = ElevationToY(gStratFrame[2][5]);
  EXPECT_TRUE(SameColour(Pixel(50, y), kBlack)) << "well at firstNode";
  for (int x = 52; x < 950; ++x)
    ASSERT_FALSE(Pixel(x, ElevationToY(gStratFrame[2][10]) - 3) == kBlack) << x;
  // A well at lastNode is drawn: its line's left column survives the wipe
  // of the right margin.
  gParams.wellpositions[0] = 15;
  RenderPicture();
  const int y15 = ElevationToY(gStratFrame[2][15]);
  EXPECT_TRUE(SameColour(Pixel(949, y15), kBlack));
  EXPECT_TRUE(SameColour(Pixel(950, y15), kWhite));
}

// Imported wells: at the grid's ends, beyond it, with no, one or two samples.
TEST_F(Overlays, ImportedWellsAtTheEdges) {
  gView.plotImportedWells = 1;
  gWellsImported = 1;
  const struct {
    int node, count;
  } cases[] = {{0, 0}, {20, 1}, {-3, 5}, {25, 5}, {10, 2}, {12, 700}, {7, -4}};
  for (const auto& c : cases) {
    for (ImportedWell& w : gImportedWells) {
      w.node = static_cast<int16_t>(c.node);
      w.count = static_cast<int16_t>(c.count);
      for (int i = 0; i < kMaxWellSamples; ++i) {
        w.height[i] = 0.01 * i;
        w.perm[i] = 5000.0;
      }
    }
    RenderPicture();
  }
  // One well with three samples at node 12: log stroke 5 nodes left.
  gImportedWells[0].node = 12;
  gImportedWells[0].count = 3;
  gImportedWells[0].height[0] = 1.0;
  gImportedWells[0].height[1] = 5.0;
  gImportedWells[0].height[2] = 6.0;
  gImportedWells[1].count = gImportedWells[2].count = 0;
  gImportedWells[1].node = gImportedWells[2].node = 30;
  RenderPicture();
  const int y = ElevationToY(gStratFrame[0][12] + 3.0);
  const Colour grey = MakeRgb(127, 127, 127);
  EXPECT_TRUE(SameColour(Pixel(NodeToX(12), y), grey));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(12) - 225, y), grey));
  gWellsImported = 0;
}

}  // namespace
