// The legend in the bottom margin (colour bar with eleven labels, or the
// seven facies swatches), the title and the time caption in the top margin.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "display/colours.h"
#include "display/overlays.h"
#include "display/sequence.h"
#include "display/view.h"
#include "model/state.h"

namespace {

// Entry i labels the swatch filled with gBrush[kSlotEroded + i], so the order here must stay that
// of the brushes.
const char* const kFaciesNames[7] = {"eroded", "nondeposition", "lagoon", "barrier",
                                     "U. shoreface", "L. shoreface", "shelf"};

// format is null for the properties drawn as swatches, whose limits go unused. DrawColourBar
// passes it to snprintf with one double, so a property that reaches the bar needs a format taking
// exactly that.
struct ScaleLegend {
  const char* title;
  const char* format;
  double lower, upper;
};

// The limits are read from gView on every call, so the labels follow its current ranges. A
// property without a case of its own gets the grain size legend.
ScaleLegend LegendOf(DisplayProperty property) {
  switch (property) {
    case DisplayProperty::Sorting: return {"Trask Sorting", "%4.2f", gView.sortMin, gView.sortMax};
    case DisplayProperty::Permeability: return {"Permeability", "%7.0f", gView.permMin, gView.permMax};
    case DisplayProperty::Porosity: return {"Porosity", "%4.2f", gView.poroMin, gView.poroMax};
    case DisplayProperty::Facies: return {"Facies", nullptr, 0.0, 0.0};
    case DisplayProperty::Tracts: return {"Systems tract", nullptr, 0.0, 0.0};
    default: return {"Median grain size", "%5.0f", gView.grainMin, gView.grainMax};
  }
}

// Swatches are 60 wide at a pitch of 80: number 2 runs from mx + 160 to mx + 220.
void DrawFaciesSwatches(DrawSurface& surface) {
  const int mx = gView.marginX, h = gView.picHeight;
  surface.SelectPen(kBlackPen);
  for (int i = 0; i < 7; ++i) {
    surface.SelectBrush(gBrush[kSlotEroded + i]);
    surface.Rectangle(mx + 80 * i, h - 20, mx + 80 * i + 60, h - 10);
  }
  surface.SelectFont(gFontSmall);
  surface.SetTextAlign(AlignCentre | AlignTop);
  for (int i = 0; i < 7; ++i) surface.TextOut(mx + 80 * i + 35, h - 35, kFaciesNames[i]);
}

void DrawColourBar(DrawSurface& surface, const ScaleLegend& legend) {
  const int mx = gView.marginX, h = gView.picHeight;
  surface.SelectPen(kNullPen);
  // The step is 2 but each slice is given a width of 3, so it reaches past the start of the next
  // and no gap opens between colours.
  for (int i = 0; i < 200; ++i) {
    surface.SelectBrush(gBrush[i]);
    surface.Rectangle(mx + 2 * i, h - 20, mx + 2 * i + 3, h - 10);
  }
  surface.SelectPen(kBlackPen);
  // 200 slices of 2 make the bar 400 long, so tick m stands where brush 20 * m starts, and tick 10
  // at the bar's end.
  for (int m = 0; m <= 10; ++m) {
    surface.MoveTo(mx + 40 * m, h - 20);
    surface.LineTo(mx + 40 * m, h - 30);
  }
  surface.SelectFont(gFontSmall);
  surface.SetTextAlign(AlignCentre | AlignTop);
  for (int m = 0; m <= 10; ++m) {
    char label[64];
    // With limits 1 and 3, label 5 is 5 * 2 * 0.1 + 1 = 2, written "2.00" by "%4.2f".
    std::snprintf(label, sizeof label, legend.format, m * (legend.upper - legend.lower) * 0.1 + legend.lower);
    surface.TextOut(mx + 40 * m, h - 35, label);
  }
}

}  // namespace

void DrawLegend(DrawSurface& surface) {
  const ScaleLegend legend = LegendOf(gView.property);
  if (gView.property == DisplayProperty::Facies)
    DrawFaciesSwatches(surface);
  else if (gView.property == DisplayProperty::Tracts)
    DrawTractLegend(surface);
  else
    DrawColourBar(surface, legend);
  // Selected again because the swatches and the colour bar leave gFontSmall selected.
  surface.SelectFont(gFontLarge);
  surface.SetTextAlign(AlignCentre | AlignTop);
  surface.TextOut(gView.picWidth / 2, 30, legend.title);
}

void DrawTimeCaption(DrawSurface& surface) {
  char caption[64];
  // A redraw during a run reads the time the run thread writes atomically.
  const int32_t time = std::atomic_ref<int32_t>(gTimePassed).load();
  // Format, font, alignment and position match those in DrawLivePlotStep, so a redraw and a live
  // step put the caption in the same place; change them together. The width of 9 pads 1500 with
  // five spaces.
  std::snprintf(caption, sizeof caption, "Time passed: %9ld ", static_cast<long>(time));
  surface.SelectFont(gFontLarge);
  surface.SetTextAlign(AlignCentre | AlignTop);
  surface.TextOut(gView.picWidth / 2, 10, caption);
}
