// The drawing surface every picture is drawn through: the off-screen
// picture of the window, a vector file, a test recorder. The operations and
// their pixel rules are those of a classic GDI device context, so the
// renderer's coordinates mean the same on every surface:
// - Polygon fills with the brush and outlines with the pen;
// - Rectangle(l, t, r, b) covers columns l .. r-1 and rows t .. b-1,
//   outline with the pen; with the null pen it is one pixel smaller
//   (columns l .. r-2, rows t .. b-2);
// - FillRect(l, t, r, b, brush) covers columns l .. r-1 and rows t .. b-1,
//   no outline;
// - LineTo draws from the current position up to, not including, the end;
// - text is drawn at (x, y) with the alignment set by SetTextAlign.
#pragma once
#include <cstdint>

// 24-bit colour, red in the low byte, green in the middle, blue in the high byte.
using Colour = uint32_t;
constexpr Colour MakeRgb(int red, int green, int blue) {
  return static_cast<Colour>((red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16));
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xff); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xff); }

struct PointI {
  int x, y;
};

enum BrushKind {
  BrushNull = 0,    // draws no fill
  BrushSolid = 1,
  BrushHatchBDiag = 2,  // 45-degree lines rising from lower left to upper right, over the background
};
struct Brush {
  BrushKind kind;
  Colour colour;  // fill colour, or the hatch lines' colour
};

enum PenKind {
  PenNull = 0,
  PenSolid = 1,
};
struct Pen {
  PenKind kind;
  int width;  // pixels
  Colour colour;
};

struct Font {
  const char* face;  // "Arial"; a metric-compatible face stands in where it is missing
  int height;        // character height in pixels (logical units)
};

// Text alignment flags, combined with |.
enum TextAlignFlags {
  AlignLeft = 0,
  AlignRight = 2,
  AlignCentre = 6,
  AlignTop = 0,
  AlignBottom = 8,
  AlignBaseline = 24,
};

// Stock objects.
constexpr Brush kWhiteBrush{BrushSolid, MakeRgb(255, 255, 255)};
constexpr Brush kNullBrush{BrushNull, 0};
constexpr Pen kBlackPen{PenSolid, 1, MakeRgb(0, 0, 0)};
constexpr Pen kWhitePen{PenSolid, 1, MakeRgb(255, 255, 255)};
constexpr Pen kNullPen{PenNull, 0, 0};

class DrawSurface {
 public:
  virtual ~DrawSurface() = default;

  virtual void SelectBrush(const Brush& brush) = 0;
  virtual void SelectPen(const Pen& pen) = 0;
  virtual void SelectFont(const Font& font) = 0;
  virtual void SetTextAlign(int flags) = 0;
  virtual void SetTextColour(Colour colour) = 0;
  // Background behind text (and between hatch lines); opaque 0 leaves it.
  virtual void SetBackground(Colour colour, int opaque) = 0;

  virtual void Polygon(const PointI* points, int count) = 0;
  virtual void Polyline(const PointI* points, int count) = 0;
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void FillRect(int left, int top, int right, int bottom, const Brush& brush) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void TextOut(int x, int y, const char* text) = 0;

  // Character height of the selected font (the text metrics' tmHeight).
  virtual int TextHeight() = 0;
};

// A surface whose drawing calls read the objects as they were last
// selected; they start as a new device context has them. Surface is
// DrawSurface or one derived from it.
template <typename Surface>
class KeptSelection : public Surface {
 public:
  void SelectBrush(const Brush& brush) override { brush_ = brush; }
  void SelectPen(const Pen& pen) override { pen_ = pen; }
  void SelectFont(const Font& font) override { font_ = font; }
  void SetTextAlign(int flags) override { align_ = flags; }
  void SetTextColour(Colour colour) override { textColour_ = colour; }
  void SetBackground(Colour colour, int opaque) override {
    background_ = colour;
    opaque_ = opaque;
  }

 protected:
  Brush brush_ = kWhiteBrush;
  Pen pen_ = kBlackPen;
  Font font_{"Arial", 12};
  int align_ = AlignLeft | AlignTop;
  Colour textColour_ = MakeRgb(0, 0, 0);
  Colour background_ = MakeRgb(255, 255, 255);
  int opaque_ = 1;  // the device context's default background mode
};
