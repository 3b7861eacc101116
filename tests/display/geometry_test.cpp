// The renderer's shapes, recorded: every cell polygon and every time-line
// segment compared with the corner rules of the three cell geometries in
// the four layouts, on a section whose layers vary from node to node, and
// the fill each cell selects (source node of a cell without deposit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "section_fixture.h"
#include "tests/support/null_surface.h"

namespace {

// Keeps the polygons with the brush they were filled with, and the
// segments drawn by MoveTo / LineTo; text and polylines are dropped.
class ShapeRecorder : public NullSurface<> {
 public:
  struct Quad {
    PointI p[4];
    Brush brush;
  };
  struct Segment {
    PointI from, to;
  };
  std::vector<Quad> quads;
  std::vector<Segment> segments;  // between the cells and the margin wipe: the time lines

  void SelectBrush(const Brush& b) override { brush_ = b; }
  void Polygon(const PointI* points, int count) override {
    ASSERT_EQ(count, 4);
    Quad q{{points[0], points[1], points[2], points[3]}, brush_};
    quads.push_back(q);
  }
  void FillRect(int, int, int, int, const Brush&) override { wiped_ = !quads.empty(); }
  void MoveTo(int x, int y) override { at_ = {x, y}; }
  void LineTo(int x, int y) override {
    if (!quads.empty() && !wiped_) segments.push_back({at_, {x, y}});
    at_ = {x, y};
  }

 private:
  Brush brush_ = kWhiteBrush;
  PointI at_{0, 0};
  bool wiped_ = false;
};

bool Same(PointI a, PointI b) { return a.x == b.x && a.y == b.y; }

std::string Show(PointI p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

double E(int f, int n) { return gStratFrame[f][n] - FlattenOffset(n); }
int X(double n) { return NodeToX(n); }
int Y(double z) { return ElevationToY(z); }

// The four corners of cell (i, j), lower left first, as the geometry says.
void ExpectedCell(int i, int j, PointI out[4]) {
  if (gView.layout == PlotLayout::Wheeler) {
    out[0] = {X(j - 0.5), FrameToY(i - 1)};
    out[1] = {X(j + 0.5), FrameToY(i - 1)};
    out[2] = {X(j + 0.5), FrameToY(i)};
    out[3] = {X(j - 0.5), FrameToY(i)};
  } else if (gView.gridDisplay == GridDisplay::Columns) {
    out[0] = {X(j - 0.5), Y(E(i - 1, j))};
    out[1] = {X(j + 0.5), Y(E(i - 1, j))};
    out[2] = {X(j + 0.5), Y(E(i, j))};
    out[3] = {X(j - 0.5), Y(E(i, j))};
  } else {
    out[0] = {X(j - 0.5), Y((E(i - 1, j) + E(i - 1, j - 1)) / 2)};
    out[1] = {X(j + 0.5), Y((E(i - 1, j) + E(i - 1, j + 1)) / 2)};
    out[2] = {X(j + 0.5), Y((E(i, j) + E(i, j + 1)) / 2)};
    out[3] = {X(j - 0.5), Y((E(i, j) + E(i, j - 1)) / 2)};
  }
}

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestWindow(6);
    // Layers from 0.3 to 2.7 m thick, different at every node and step.
    for (int f = 1; f < gParams.nframes; ++f)
      for (int n = 0; n <= gParams.nx; ++n) {
        const double thickness = 0.3 + 0.2 * ((3 * n + 7 * f) % 13);
        gErosionThickness[f][n] = thickness;
        gStratFrame[f][n] = gStratFrame[f - 1][n] + thickness;
        gFacies[f][n] = FaciesShelf;
        gMedian[f][n] = 32.0 + 5.0 * n + 40.0 * f;
      }
    gSimDone = 1;
    gParams.timelineInterval = 2;
  }
};

// Window 1 .. 18 so that every corner's neighbour nodes exist.
TEST_F(Geometry, CellCornersAndTimeLinesFollowTheGeometry) {
  for (PlotLayout layout : {PlotLayout::Normal, PlotLayout::FlattenedToTop, PlotLayout::FlattenedToBase, PlotLayout::Wheeler})
    for (GridDisplay grid : {GridDisplay::Cornerpoints, GridDisplay::Columns}) {
      gView.layout = layout;
      gView.gridDisplay = grid;
      gView.firstNode = 1;
      gView.lastNode = 18;
      gView.centreNode = 7;
      ShapeRecorder r;
      RenderSection(r);
      SCOPED_TRACE("layout " + std::to_string(static_cast<int>(layout)) + ", grid " +
                   std::to_string(static_cast<int>(grid)));
      const int cells = gView.lastNode - gView.firstNode;
      ASSERT_EQ(r.quads.size(), static_cast<size_t>((gParams.nframes - 1) * cells));
      size_t q = 0;
      for (int i = 1; i < gParams.nframes; ++i)
        for (int j = gView.firstNode; j < gView.lastNode; ++j, ++q) {
          PointI expected[4];
          ExpectedCell(i, j, expected);
          for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(Same(r.quads[q].p[c], expected[c]))
                << "cell (" << i << ", " << j << ") corner " << c << ": " << Show(r.quads[q].p[c]) << ", expected "
                << Show(expected[c]);
          const int slot = ColourIndex(gMedian[i][j], gView.grainMin, gView.grainMax);
          ASSERT_EQ(r.quads[q].brush.colour, gBrush[slot].colour) << "cell (" << i << ", " << j << ")";
        }
      // Time lines 2 and 4, one segment per node of the window.
      if (layout == PlotLayout::Wheeler) {
        EXPECT_TRUE(r.segments.empty());
        continue;
      }
      ASSERT_EQ(r.segments.size(), static_cast<size_t>(2 * cells));
      size_t s = 0;
      for (int i = 2; i <= 4; i += 2)
        for (int j = gView.firstNode; j < gView.lastNode; ++j, ++s) {
          PointI from, to;
          if (grid == GridDisplay::Columns) {
            from = {X(j - 1), Y(E(i, j - 1))};
            to = {X(j), Y(E(i, j))};
          } else {
            from = {X(j - 0.5), Y((E(i, j) + E(i, j - 1)) / 2)};
            to = {X(j + 0.5), Y((E(i, j) + E(i, j + 1)) / 2)};
          }
          ASSERT_TRUE(Same(r.segments[s].from, from) && Same(r.segments[s].to, to))
              << "time line " << i << " at node " << j << ": " << Show(r.segments[s].from) << " - "
              << Show(r.segments[s].to) << ", expected " << Show(from) << " - " << Show(to);
        }
    }
}

// A cell without deposit takes the values of its right neighbour when that
// one has a deposit, else of its left neighbour; in the facies display too
// (outside the Wheeler layout, where a cell shows its own facies).
TEST_F(Geometry, CellWithoutDepositTakesItsNeighbour) {
  gView.firstNode = 1;
  gView.lastNode = 18;
  gErosionThickness[3][5] = 0.0;        // right neighbour 6 has a deposit
  gErosionThickness[3][9] = 0.000009;   // below the threshold; neighbour 10 has none
  gErosionThickness[3][10] = 0.0;
  gErosionThickness[3][11] = 0.00001;   // deposited: the threshold itself
  gFacies[3][5] = FaciesEroded;
  gFacies[3][6] = FaciesLagoon;
  gFacies[3][8] = FaciesBarrier;
  gFacies[3][9] = FaciesEroded;
  gFacies[3][10] = FaciesEroded;
  gFacies[3][11] = FaciesUpperShoreface;
  const int cells = gView.lastNode - gView.firstNode;
  auto quadOf = [&](const ShapeRecorder& r, int i, int j) {
    return r.quads[static_cast<size_t>((i - 1) * cells + (j - gView.firstNode))];
  };
  const struct {
    int node, source;
  } cases[] = {{5, 6}, {9, 8}, {10, 11}, {11, 11}};  // node 9: right neighbour 10 has none
  {
    ShapeRecorder r;
    RenderSection(r);
    for (const auto& c : cases) {
      const int slot = ColourIndex(gMedian[3][c.source], gView.grainMin, gView.grainMax);
      EXPECT_EQ(quadOf(r, 3, c.node).brush.colour, gBrush[slot].colour) << "node " << c.node;
    }
  }
  gView.property = DisplayProperty::Facies;
  {
    ShapeRecorder r;
    RenderSection(r);
    EXPECT_EQ(quadOf(r, 3, 5).brush.colour, gBrush[210].colour) << "lagoon of node 6";
    EXPECT_EQ(quadOf(r, 3, 9).brush.colour, gBrush[211].colour) << "barrier of node 8";
    EXPECT_EQ(quadOf(r, 3, 10).brush.colour, gBrush[212].colour) << "shoreface of node 11";
    EXPECT_EQ(quadOf(r, 3, 11).brush.colour, gBrush[212].colour);
  }
  gView.layout = PlotLayout::Wheeler;
  {
    ShapeRecorder r;
    RenderSection(r);
    EXPECT_EQ(quadOf(r, 3, 5).brush.kind, BrushHatchBDiag) << "own facies: eroded";
    EXPECT_EQ(quadOf(r, 3, 9).brush.kind, BrushHatchBDiag);
  }
}

// Rendering into a surface other than gPicture under the picture lock:
// the same shapes, and the lock is free again afterwards.
TEST_F(Geometry, RenderSectionLockedDrawsAndReleases) {
  ShapeRecorder plain, locked;
  {
    std::lock_guard<std::mutex> guard(gPictureLock);
    RenderSection(plain);
  }
  RenderSectionLocked(locked);
  ASSERT_EQ(locked.quads.size(), plain.quads.size());
  ASSERT_FALSE(locked.quads.empty());
  for (size_t q = 0; q < plain.quads.size(); ++q)
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(Same(locked.quads[q].p[c], plain.quads[q].p[c]));
  ASSERT_TRUE(gPictureLock.try_lock());
  gPictureLock.unlock();
}

}  // namespace
