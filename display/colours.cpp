// Colour scale and drawing resources: the rainbow of 201 fills from the
// HLS rule, the seven facies fills, the fonts, the well pens and the
// off-screen picture.
#include "display/colours.h"

#include "display/view.h"

Brush gBrush[kBrushSlots];
Font gFontLarge{"Arial", 18};
Font gFontSmall{"Arial", 12};
Pen gPenWell{PenSolid, 2, MakeRgb(0, 0, 0)};
Pen gPenImportedWell{PenSolid, 3, MakeRgb(127, 127, 127)};
PictureSurface* gPicture = nullptr;
std::mutex gPictureLock;

namespace {

// Truncation toward zero of a value known to be small (0 .. 255 and so on).
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// One component of the HLS to RGB conversion; x is the hue shifted for the
// component, m1 and m2 the lightness bounds. Returns 255 * v truncated.
int HlsComponent(double x, double m1, double m2) {
  if (x < 0.0) x += 1.0;
  if (x > 1.0) x -= 1.0;
  double v;
  if (x < 0.1666666)
    v = (m2 - m1) * x * 6.0 + m1;
  else if (x < 0.5)
    v = m2;
  else if (x < 0.666666)
    v = (m2 - m1) * (0.666666 - x) * 6.0 + m1;
  else
    v = m1;
  return Trunc(255.0 * v);
}

Colour HlsToRgb(double hue, double saturation, double lightness) {
  if (!(saturation >= 0.001)) {
    const int g = Trunc(lightness * 255.0) & 0xff;
    return MakeRgb(g, g, g);
  }
  const double m2 = lightness < 0.5 ? lightness * (1.0 + saturation)
                                    : lightness + saturation - lightness * saturation;
  const double m1 = 2.0 * lightness - m2;
  double hr = hue + 0.33333;
  if (hr > 1.0) hr -= 1.0;
  double hb = hue - 0.33333;
  if (hb < 0.0) hb += 1.0;
  const int red = HlsComponent(hr, m1, m2) & 0xff;
  const int green = HlsComponent(hue, m1, m2) & 0xff;
  const int blue = HlsComponent(hb, m1, m2) & 0xff;
  return MakeRgb(red, green, blue);
}

// Linear map of value onto slots 0 .. 199 between the limits; values
// outside (and NaN) are clamped. Equal limits (the settings dialog allows
// them) give slot 0 instead of a division by zero.
int ColourIndex(double value, double lower, double upper) {
  if (!(value >= lower)) value = lower;
  if (value > upper) value = upper;
  const double span = upper - lower;
  if (span == 0.0) return 0;
  const double index = 200.0 * (value - lower) / span;
  if (!(index >= 0.0)) return 0;  // NaN limits
  if (index > 199.0) return 199;
  return Trunc(index);
}

void CreateDrawingResources() {
  for (int i = 0; i < kRainbowSlots; ++i)
    gBrush[i] = Brush{BrushSolid, HlsToRgb((200 - i) / 256.0, 1.0, 0.5)};
  for (int i = kRainbowSlots; i < kSlotEroded; ++i) gBrush[i] = kNullBrush;
  gBrush[208] = Brush{BrushHatchBDiag, MakeRgb(0, 0, 0)};
  gBrush[209] = Brush{BrushSolid, MakeRgb(255, 255, 255)};
  gBrush[210] = Brush{BrushSolid, MakeRgb(0, 146, 100)};
  gBrush[211] = Brush{BrushSolid, MakeRgb(255, 255, 0)};
  gBrush[212] = Brush{BrushSolid, MakeRgb(255, 127, 0)};
  gBrush[213] = Brush{BrushSolid, MakeRgb(147, 93, 0)};
  gBrush[214] = Brush{BrushSolid, MakeRgb(79, 50, 0)};
  gFontLarge = Font{"Arial", 18};
  gFontSmall = Font{"Arial", 12};
  gPenWell = Pen{PenSolid, 2, MakeRgb(0, 0, 0)};
  gPenImportedWell = Pen{PenSolid, 3, MakeRgb(127, 127, 127)};
  std::lock_guard<std::mutex> guard(gPictureLock);
  // A picture of another size (the batch tool's --size, tests) is replaced.
  if (gPicture && (gPicture->Width() != gView.picWidth || gPicture->Height() != gView.picHeight)) {
    delete gPicture;
    gPicture = nullptr;
  }
  if (!gPicture) gPicture = CreatePictureSurface(gView.picWidth, gView.picHeight);
  if (gPicture) gPicture->FillRect(0, 0, gPicture->Width(), gPicture->Height(), kWhiteBrush);
}
