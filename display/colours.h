// Colour scale and drawing resources: the 201-slot rainbow, the facies
// fills, fonts, pens and the off-screen picture gPicture.
#pragma once
#include <mutex>

#include "platform/picture.h"
#include "platform/surface.h"

constexpr int kBrushSlots = 215;
constexpr int kRainbowSlots = 201;     // 0 .. 200; ColourIndex yields 0 .. 199
constexpr int kSlotEroded = 208;       // hatch; facies 20
constexpr int kSlotNoDeposition = 209; // white; facies 0, then 210 .. 214 for facies 1 .. 5

extern Brush gBrush[kBrushSlots];  // 201 .. 207 stay empty (BrushNull)
extern Font gFontLarge;            // "Arial", 18 pixels: title and time caption
extern Font gFontSmall;            // "Arial", 12 pixels: axis, tick and legend labels
extern Pen gPenWell;               // solid, 2 pixels, black
extern Pen gPenImportedWell;       // solid, 3 pixels, RGB(127, 127, 127)

// The off-screen picture, picWidth x picHeight, created by
// CreateDrawingResources. Every drawing into it, from either thread, holds
// gPictureLock (the lock rule: the top of model/runcontrol.cpp).
extern PictureSurface* gPicture;
extern std::mutex gPictureLock;

Colour HlsToRgb(double hue, double saturation, double lightness);
int HlsComponent(double x, double m1, double m2);
// Rainbow slot 0 .. 199 of value between the colour-scale limits.
int ColourIndex(double value, double lower, double upper);

// Creates the brushes, fonts, pens and gPicture (cleared to white) of
// gView.picWidth x gView.picHeight; called once, before the first rendering.
void CreateDrawingResources();
