// The Qt picture surface keeps the GDI pixel rules the renderer's
// coordinates rely on: which rows and columns a rectangle, a fill, a
// polygon, a line and a wide pen cover; the hatch; text alignment and
// metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/picture.h"
#include "tests/support/scratchdir.h"

namespace {

constexpr Colour kWhite = MakeRgb(255, 255, 255);
constexpr Colour kBlack = MakeRgb(0, 0, 0);
constexpr Colour kRed = MakeRgb(255, 0, 0);

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int count = 0;
};

// Bounding box of the pixels that are not white.
Box Inked(PictureSurface& s) {
  s.Flush();
  Box b;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.PixelAt(x, y) != kWhite) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

std::unique_ptr<PictureSurface> NewSurface() {
  std::unique_ptr<PictureSurface> s(CreatePictureSurface(120, 80));
  EXPECT_TRUE(s);
  return s;
}

TEST(PictureSurface, StartsWhiteWithScanLines) {
  auto s = NewSurface();
  EXPECT_EQ(s->Width(), 120);
  EXPECT_EQ(s->Height(), 80);
  EXPECT_EQ(Inked(*s).count, 0);
  s->FillRect(3, 4, 5, 6, Brush{BrushSolid, kRed});
  s->Flush();
  EXPECT_EQ(s->ScanLine(4)[3], 0xffff0000u);
  EXPECT_EQ(s->ScanLine(4)[5], 0xffffffffu);
  EXPECT_EQ(s->ScanLine(80), nullptr);
}

// Expected inked box (inclusive) of each shape on a white picture.
TEST(PictureSurface, CoverageRules) {
  struct Case {
    const char* what;
    void (*draw)(PictureSurface&);
    Box box;
    int count;
  };
  const Case cases[] = {
      {"rectangle, null pen: one pixel smaller",
       [](PictureSurface& s) {
         s.SelectPen(kNullPen);
         s.SelectBrush(Brush{BrushSolid, kRed});
         s.Rectangle(10, 20, 30, 25);
       },
       {10, 20, 28, 23, 0}, 19 * 4},
      {"rectangle with pen: l .. r-1, t .. b-1",
       [](PictureSurface& s) {
         s.SelectPen(kBlackPen);
         s.SelectBrush(Brush{BrushSolid, kRed});
         s.Rectangle(10, 20, 30, 25);
       },
       {10, 20, 29, 24, 0}, 20 * 5},
      {"fill rect",
       [](PictureSurface& s) { s.FillRect(10, 20, 30, 25, Brush{BrushSolid, kRed}); },
       {10, 20, 29, 24, 0}, 20 * 5},
      {"polygon: pixel centres inside",
       [](PictureSurface& s) {
         s.SelectPen(kNullPen);
         s.SelectBrush(Brush{BrushSolid, kRed});
         const PointI p[4] = {{10, 20}, {30, 20}, {30, 25}, {10, 25}};
         s.Polygon(p, 4);
       },
       {10, 20, 29, 24, 0}, 20 * 5},
      {"degenerate polygon: nothing",
       [](PictureSurface& s) {
         s.SelectPen(kNullPen);
         s.SelectBrush(Brush{BrushSolid, kRed});
         const PointI p[4] = {{10, 20}, {30, 20}, {30, 20}, {10, 20}};
         s.Polygon(p, 4);
       },
       {1 << 30, 1 << 30, -1, -1, 0}, 0},
      {"line leaves out its last pixel",
       [](PictureSurface& s) {
         s.SelectPen(kBlackPen);
         s.MoveTo(10, 30);
         s.LineTo(20, 30);
       },
       {10, 30, 19, 30, 0}, 10},
      {"diagonal line",
       [](PictureSurface& s) {
         s.SelectPen(kBlackPen);
         s.MoveTo(10, 10);
         s.LineTo(20, 20);
       },
       {10, 10, 19, 19, 0}, 10},
      {"2-px pen covers rows y - 1 and y",
       [](PictureSurface& s) {
         s.SelectPen(Pen{PenSolid, 2, kBlack});
         const PointI p[2] = {{10, 30}, {20, 30}};
         s.Polyline(p, 2);
       },
       {9, 29, 20, 30, 0}, 12 * 2},
      {"3-px pen covers rows y - 1 .. y + 1",
       [](PictureSurface& s) {
         s.SelectPen(Pen{PenSolid, 3, kBlack});
         const PointI p[2] = {{40, 10}, {40, 20}};
         s.Polyline(p, 2);
       },
       {39, 9, 41, 21, 0}, 3 * 13},
      {"null pen draws no line",
       [](PictureSurface& s) {
         s.SelectPen(kNullPen);
         s.MoveTo(10, 30);
         s.LineTo(20, 30);
       },
       {1 << 30, 1 << 30, -1, -1, 0}, 0},
      {"clipped far outside",
       [](PictureSurface& s) {
         s.SelectPen(kBlackPen);
         s.MoveTo(-100000, 40);
         s.LineTo(100000, 40);
         s.SelectPen(kNullPen);
         s.SelectBrush(Brush{BrushSolid, kRed});
         const PointI p[3] = {{-50000, -50000}, {50000, -50000}, {0, 10}};
         s.Polygon(p, 3);
       },
       {0, 0, 119, 40, 0}, -1},
  };
  for (const Case& c : cases) {
    auto s = NewSurface();
    c.draw(*s);
    const Box b = Inked(*s);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.left, c.box.left);
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.right, c.box.right);
    EXPECT_EQ(b.bottom, c.box.bottom);
    if (c.count >= 0) {
      EXPECT_EQ(b.count, c.count);
    }
  }
}

// The hatch: black "/" lines over the background colour, 8 pixels apart.
TEST(PictureSurface, HatchRisesToTheRight) {
  auto s = NewSurface();
  s->FillRect(0, 0, 120, 80, Brush{BrushSolid, kRed});
  s->SelectPen(kNullPen);
  s->SelectBrush(Brush{BrushHatchBDiag, kBlack});
  s->SetBackground(kWhite, 1);
  s->Rectangle(8, 8, 41, 41);  // 8 .. 39
  s->Flush();
  int black = 0;
  for (int y = 9; y < 39; ++y)
    for (int x = 8; x < 39; ++x) {
      const Colour c = s->PixelAt(x, y);
      ASSERT_TRUE(c == kBlack || c == kWhite) << x << ", " << y;
      if (c != kBlack) continue;
      ++black;
      EXPECT_EQ(s->PixelAt(x + 1, y - 1), kBlack) << "rising to the right";
      if (x + 8 < 39) {
        EXPECT_EQ(s->PixelAt(x + 8, y), kBlack) << "8 pixels apart";
      }
    }
  // One pixel in eight: 3 full cycles of 8 rows hold 3 x 31, the 6 rows left
  // 23 or 24 by their phase, so 116 or 117 of 30 x 31.
  EXPECT_NEAR(black, 30 * 31 / 8, 1) << "one pixel in eight";
  EXPECT_EQ(s->PixelAt(40, 20), kRed);
}

// Text: the alignment point is the left, centre or right of the text and
// the top of its cell; the cell height is the font's character height.
TEST(PictureSurface, TextAlignmentAndMetrics) {
  for (int height : {12, 18}) {
    auto s = NewSurface();
    s->SelectFont(Font{"Arial", height});
    const int cell = s->TextHeight();
    EXPECT_LE(cell, height);
    EXPECT_GE(cell, height - 2);
  }
  struct Case {
    int align;
    int x;
  } cases[] = {{AlignLeft | AlignTop, 10}, {AlignCentre | AlignTop, 60}, {AlignRight | AlignTop, 110}};
  int widths[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto s = NewSurface();
    s->SelectFont(Font{"Arial", 18});
    s->SetBackground(kWhite, 0);
    s->SetTextAlign(cases[i].align);
    s->TextOut(cases[i].x, 20, "HHH");
    const Box b = Inked(*s);
    widths[i] = b.right - b.left + 1;
    EXPECT_GE(b.top, 20);
    EXPECT_LE(b.bottom, 20 + 18);
    EXPECT_GT(widths[i], 20);
    const int anchor = i == 0 ? b.left : (i == 1 ? (b.left + b.right) / 2 : b.right);
    // The ink starts after the glyph's side bearing: a pixel or two at 18 px.
    EXPECT_LE(std::abs(anchor - cases[i].x), 2) << "alignment " << cases[i].align;
  }
  EXPECT_EQ(widths[0], widths[2]);
  // An opaque background fills the text cell.
  auto s = NewSurface();
  s->FillRect(0, 0, 120, 80, Brush{BrushSolid, kRed});
  s->SelectFont(Font{"Arial", 12});
  s->SetBackground(kWhite, 1);
  s->SetTextAlign(AlignLeft | AlignTop);
  s->TextOut(10, 10, "x");
  s->Flush();
  EXPECT_EQ(s->PixelAt(10, 10), kWhite);
  EXPECT_EQ(s->PixelAt(10, 9), kRed);
}

TEST(PictureSurface, SavesPng) {
  auto s = NewSurface();
  s->FillRect(0, 0, 10, 10, Brush{BrushSolid, kRed});
  const std::string path = ScratchPath("tarnek_surface.png");
  EXPECT_EQ(s->SaveImage(path.c_str()), 1);
  EXPECT_EQ(s->SaveImage("/nonexistent-dir/x.png"), 0);
}

}  // namespace
