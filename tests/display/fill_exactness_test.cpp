// The picture's fast fills and lines draw exactly the pixels of the plain
// rules: polygons against the crossings computed in doubles row by row (a
// table of awkward shapes and a randomised sweep of cell quads and general
// polygons), one-pixel lines against the rounded offset of every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/qt/picture_qt.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

struct Pair {
  std::unique_ptr<PictureSurface> fast{CreatePictureSurface(kWidth, kHeight)};
  std::unique_ptr<PictureSurface> reference{CreateQtPictureSurfaceWithReferenceFill(kWidth, kHeight)};
};

std::string Format(const char* format, int a, int b) {
  char text[48];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The first pixel where the two pictures differ, or "" when none does.
std::string FirstDifference(PictureSurface& a, PictureSurface& b) {
  a.Flush();
  b.Flush();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x])
        return Format("pixel (%d, %d)", x, y);
  return "";
}

std::string Describe(const std::vector<PointI>& points) {
  std::string text;
  for (const PointI& p : points) text += Format("(%d,%d)", p.x, p.y);
  return text;
}

void FillBoth(Pair& pair, const std::vector<PointI>& points, const Brush& brush, int opaque) {
  for (PictureSurface* s : {pair.fast.get(), pair.reference.get()}) {
    s->SelectPen(kNullPen);
    s->SelectBrush(brush);
    s->SetBackground(MakeRgb(0, 0, 255), opaque);
    s->Polygon(points.data(), static_cast<int>(points.size()));
  }
}

const Brush kBrushes[] = {{BrushSolid, MakeRgb(200, 0, 0)}, {BrushHatchBDiag, MakeRgb(0, 120, 0)}};

TEST(FillExactness, TableOfShapes) {
  const std::vector<std::vector<PointI>> shapes = {
      {{10, 5}, {30, 9}, {30, 20}, {10, 17}},         // corner-point cell, slanted top and base
      {{10, 5}, {10, 17}, {30, 20}, {30, 9}},         // the same, the other way round
      {{10, 5}, {30, 20}, {30, 9}, {10, 17}},         // top and base crossed (a bow tie)
      {{10, 8}, {30, 8}, {30, 8}, {10, 8}},           // no height
      {{12, 4}, {12, 30}, {12, 30}, {12, 4}},         // no width
      {{5, 5}, {6, 5}, {6, 6}, {5, 6}},               // one pixel
      {{-20, -7}, {90, 3}, {90, 70}, {-20, 60}},      // beyond every side
      {{0, 0}, {64, 48}, {0, 48}},                    // a diagonal through pixel corners
      {{3, 1}, {60, 2}, {7, 46}},                     // long shallow and steep edges
      {{10, 10}, {40, 10}, {40, 40}, {25, 15}, {10, 40}},  // concave
      {{5, 5}, {50, 40}, {50, 5}, {5, 40}, {27, 2}},  // self-crossing, five corners
      {{2000000, 3}, {-2000000, 40}, {30, 30}},       // coordinates for the doubles only
      {{4, 6}, {20, 6}, {20, 9}, {4, 9}},             // upright rectangles, both ways round
      {{20, 9}, {20, 6}, {4, 6}, {4, 9}},
      {{-9, -3}, {-9, 70}, {80, 70}, {80, -3}},       // and beyond every side
  };
  for (const Brush& brush : kBrushes)
    for (int opaque = 0; opaque <= 1; ++opaque)
      for (const std::vector<PointI>& shape : shapes) {
        Pair pair;
        FillBoth(pair, shape, brush, opaque);
        EXPECT_EQ(FirstDifference(*pair.fast, *pair.reference), "") << Describe(shape);
      }
}

TEST(FillExactness, RandomisedSweep) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int> x(-30, kWidth + 30), y(-30, kHeight + 30), corners(3, 9);
  std::uniform_int_distribution<int> colour(0, 255), kind(0, 3);
  Pair pair;
  for (int shape = 0; shape < 6000; ++shape) {
    std::vector<PointI> points;
    if (shape % 5 == 4) {
      // An upright rectangle (the Wheeler diagram's cells), either way round.
      const int left = x(random), right = x(random), top = y(random), bottom = y(random);
      points = shape % 2 ? std::vector<PointI>{{left, top}, {right, top}, {right, bottom}, {left, bottom}}
                         : std::vector<PointI>{{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    } else if (shape % 2 == 0) {
      // A cell quad: vertical left and right sides, slanted top and base.
      const int left = x(random), right = x(random);
      points = {{left, y(random)}, {right, y(random)}, {right, y(random)}, {left, y(random)}};
    } else {
      const int n = corners(random);
      for (int i = 0; i < n; ++i) points.push_back({x(random), y(random)});
    }
    const BrushKind brushKind = kind(random) == 0 ? BrushHatchBDiag : BrushSolid;
    const Brush brush{brushKind, MakeRgb(colour(random), colour(random), colour(random))};
    FillBoth(pair, points, brush, shape % 3 == 0 ? 0 : 1);
    const std::string difference = FirstDifference(*pair.fast, *pair.reference);
    ASSERT_EQ(difference, "") << "shape " << shape << " " << Describe(points);
  }
}

TEST(FillExactness, RowBandsEqualTheWholeFill) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-10, kWidth + 10), y(-10, kHeight + 10);
  Pair pair;
  for (int shape = 0; shape < 500; ++shape) {
    const int left = x(random), right = x(random);
    const PointI quad[4] = {{left, y(random)}, {right, y(random)}, {right, y(random)}, {left, y(random)}};
    const Brush brush{BrushSolid, MakeRgb(shape & 255, 90, 30)};
    for (int top = 0; top < kHeight; top += 7) pair.fast->FillPolygonRows(quad, 4, brush, top, top + 7);
    pair.reference->SelectPen(kNullPen);
    pair.reference->SelectBrush(brush);
    pair.reference->Polygon(quad, 4);
    ASSERT_EQ(FirstDifference(*pair.fast, *pair.reference), "") << "shape " << shape;
  }
}

// The pixels of a one-pixel line from (x0, y0) up to (x1, y1): at each
// step t along the major axis the minor offset rounded half up.
void ReferenceLine(std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  for (int64_t t = 0; t < std::llabs(major); ++t) {
    const int64_t num = 2 * t * minor + std::llabs(major), den = 2 * std::llabs(major);
    int64_t q = num / den;
    if (num % den != 0 && num < 0) --q;
    const int64_t a = (xMajor ? x0 : y0) + (major > 0 ? t : -t);
    const int64_t m = (xMajor ? y0 : x0) + q;
    const int64_t px = xMajor ? a : m, py = xMajor ? m : a;
    if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) pixels[static_cast<size_t>(py * kWidth + px)] = colour;
  }
}

TEST(FillExactness, ThinLinesAgainstRoundedSteps) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> x(-80, kWidth + 80), y(-80, kHeight + 80);
  std::unique_ptr<PictureSurface> surface(CreatePictureSurface(kWidth, kHeight));
  std::vector<uint32_t> expected(kWidth * kHeight, 0xffffffffu);
  surface->SelectPen(kBlackPen);
  for (int line = 0; line < 4000; ++line) {
    const int x0 = x(random), y0 = y(random);
    // Every fourth line horizontal, vertical or diagonal.
    int x1 = x(random), y1 = y(random);
    if (line % 4 == 1) y1 = y0;
    if (line % 4 == 2) x1 = x0;
    if (line % 4 == 3) y1 = y0 + (x1 - x0);
    const Colour colour = MakeRgb(line & 255, (line >> 3) & 255, 100);
    const Pen pen{PenSolid, 1, colour};
    surface->SelectPen(pen);
    surface->MoveTo(x0, y0);
    surface->LineTo(x1, y1);
    const uint32_t argb = 0xff000000u | static_cast<uint32_t>(RedOf(colour) << 16 | GreenOf(colour) << 8 | BlueOf(colour));
    ReferenceLine(expected, x0, y0, x1, y1, argb);
    surface->Flush();
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px)
        ASSERT_EQ(surface->ScanLine(py)[px], expected[static_cast<size_t>(py * kWidth + px)])
            << "line " << line << " (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") at " << px << ","
            << py;
  }
}

// Polylines as the live plot draws them (runs of short steps, steep and
// flat, some leaving the picture and coming back, repeated points) against
// the same rounded steps, segment by segment in order.
TEST(FillExactness, ThinPolylinesAgainstRoundedSteps) {
  struct Walk {
    const char* name;
    int stepX, stepY;  // largest step each way
    int margin;        // how far beyond the picture points may go
  };
  const Walk kWalks[] = {
      {"curve, under a pixel a node", 1, 2, 0},
      {"curve, a few pixels a node", 4, 3, 0},
      {"steep", 2, 30, 0},
      {"long diagonals", 60, 45, 0},
      {"leaving the picture", 6, 9, 20},
  };
  std::mt19937 random(11);
  std::unique_ptr<PictureSurface> surface(CreatePictureSurface(kWidth, kHeight));
  for (const Walk& walk : kWalks) {
    std::uniform_int_distribution<int> sx(-walk.stepX, walk.stepX), sy(-walk.stepY, walk.stepY);
    for (int line = 0; line < 300; ++line) {
      std::vector<uint32_t> expected(kWidth * kHeight, 0xffffffffu);
      surface->SelectPen(kWhitePen);
      surface->SetBackground(MakeRgb(255, 255, 255), 1);
      surface->FillRect(0, 0, kWidth, kHeight, kWhiteBrush);
      std::vector<PointI> points{{kWidth / 2, kHeight / 2}};
      for (int i = 1; i < 40; ++i) {
        PointI next{points.back().x + sx(random), points.back().y + sy(random)};
        next.x = std::clamp(next.x, -walk.margin, kWidth - 1 + walk.margin);
        next.y = std::clamp(next.y, -walk.margin, kHeight - 1 + walk.margin);
        points.push_back(next);
      }
      const Colour colour = MakeRgb(line & 255, 40, 200);
      const uint32_t argb = 0xff000000u | static_cast<uint32_t>(RedOf(colour) << 16 | GreenOf(colour) << 8 | BlueOf(colour));
      for (size_t i = 0; i + 1 < points.size(); ++i)
        ReferenceLine(expected, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, argb);
      surface->SelectPen(Pen{PenSolid, 1, colour});
      surface->Polyline(points.data(), static_cast<int>(points.size()));
      surface->Flush();
      for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
          ASSERT_EQ(surface->ScanLine(py)[px], expected[static_cast<size_t>(py * kWidth + px)])
              << walk.name << ", polyline " << line << " " << Describe(points) << " at " << px << "," << py;
    }
  }
}

}  // namespace
