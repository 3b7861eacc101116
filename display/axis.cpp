// The elevation axis in the left margin: a tick every metre (every time
// line in the Wheeler layout), longer and labelled every 5 m (25 lines).
#include <cstdint>
#include <cstdio>

#include "display/colours.h"
#include "display/giveway.h"
#include "display/overlays.h"
#include "display/trunc.h"
#include "display/view.h"
#include "model/parameters.h"

void DrawElevationAxis(DrawSurface& surface, RenderTurns* turns) {
  UpdateViewTransform();
  surface.SelectPen(kBlackPen);
  int16_t lo, hi, step;
  if (gView.layout == PlotLayout::Wheeler) {
    lo = 0;
    hi = gParams.nframes;
    step = 25;
  } else {
    lo = static_cast<int16_t>(gView.elevBottom);
    hi = static_cast<int16_t>(gView.elevTop);
    step = 5;
  }
  const ViewState& v = gView;
  surface.MoveTo(v.marginX, v.picHeight - v.marginY);
  surface.LineTo(v.marginX, TruncToInt(v.picHeight - ((hi - lo) * v.pxPerMetre + v.marginY)));
  surface.SelectFont(gFontSmall);
  surface.SetTextAlign(AlignRight | AlignTop);
  const int h = surface.TextHeight();
  // The last tick is at trunc(hi + 0.5): one above hi when hi is negative.
  const int end = TruncToInt(hi + 0.5);
  constexpr int kTicksPerRound = 16;
  for (int value = lo; value <= end; ++value) {
    if (turns && (value - lo) % kTicksPerRound == kTicksPerRound - 1) turns->Between();
    const int y = TruncToInt(v.picHeight - ((value - lo) * v.pxPerMetre + v.marginY));
    surface.MoveTo(v.marginX, y);
    surface.LineTo(v.marginX - 4, y);
    if (value % step != 0) continue;
    surface.MoveTo(v.marginX, y);
    surface.LineTo(v.marginX - 6, y);
    char label[16];
    std::snprintf(label, sizeof label, "%5d", value);
    surface.TextOut(v.marginX - 8, TruncToInt(v.picHeight - ((value - lo) * v.pxPerMetre + (h / 2 + v.marginY))), label);
  }
}
