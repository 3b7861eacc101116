// The sea-level curve beside the Wheeler diagram, in the right margin: the
// sea level of every time step (the sine or the curve in force) against the
// diagram's own time axis, so that each row of cells can be read against
// the sea level that built it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "display/colours.h"
#include "display/overlays.h"
#include "display/trunc.h"
#include "display/view.h"
#include "model/curves.h"
#include "model/parameters.h"

namespace {

constexpr int kPanelGap = 6;                          // px between the plot area and the panel
constexpr Pen kFramePen{PenSolid, 1, MakeRgb(160, 160, 160)};
constexpr Pen kDatumPen{PenSolid, 1, MakeRgb(200, 200, 200)};
constexpr Pen kCurvePen{PenSolid, 2, MakeRgb(0, 70, 200)};

void Label(DrawSurface& surface, int x, int y, int align, const char* text) {
  surface.SetTextAlign(align);
  surface.TextOut(x, y, text);
}

}  // namespace

int SeaLevelPanelBounds(int* left, int* right) {
  const ViewState& v = gView;
  *left = v.picWidth - v.marginX + kPanelGap;
  *right = v.picWidth - kPanelGap;
  return *right - *left >= 8 && gParams.nframes >= 2 && gParams.dt > 0;
}

void DrawSeaLevelPanel(DrawSurface& surface) {
  if (gView.layout != PlotLayout::Wheeler) return;
  int left = 0, right = 0;
  if (!SeaLevelPanelBounds(&left, &right)) return;
  UpdateViewTransform();
  const ViewState& v = gView;
  const int steps = gParams.nframes - 1;

  // Sea level of step i (time i dt) at the middle of row i.
  std::vector<double> level(static_cast<size_t>(steps));
  double lo = mean_sl, hi = mean_sl;
  for (int i = 1; i <= steps; ++i) {
    const double z = SeaLevelAt(static_cast<double>(i) * gParams.dt);
    level[static_cast<size_t>(i - 1)] = z;
    if (std::isfinite(z)) {
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
  }
  if (hi - lo < 1e-9) {
    lo -= 1;
    hi += 1;
  }
  const double pad = 0.06 * (hi - lo);
  const double x0 = lo - pad, span = (hi - lo) + 2 * pad;
  auto toX = [&](double z) { return TruncToInt(left + (z - x0) / span * (right - left)); };
  const int top = FrameToY(gParams.nframes), bottom = FrameToY(0);

  surface.SelectBrush(kNullBrush);
  surface.SelectPen(kFramePen);
  surface.Rectangle(left, top, right + 1, bottom + 1);
  surface.SelectPen(kDatumPen);
  surface.MoveTo(toX(mean_sl), top + 1);
  surface.LineTo(toX(mean_sl), bottom);

  std::vector<PointI> points;
  points.reserve(level.size());
  for (int i = 1; i <= steps; ++i) {
    const double z = level[static_cast<size_t>(i - 1)];
    if (std::isfinite(z)) points.push_back({toX(z), FrameToY(i - 0.5)});
  }
  surface.SelectPen(kCurvePen);
  if (points.size() >= 2) surface.Polyline(points.data(), static_cast<int>(points.size()));

  // The caption above the panel and the value range below it.
  surface.SelectPen(kBlackPen);
  surface.SelectFont(gFontSmall);
  surface.SetTextColour(MakeRgb(0, 0, 0));
  surface.SetBackground(MakeRgb(255, 255, 255), 0);
  const int h = surface.TextHeight();
  Label(surface, v.picWidth - 2, top - 2 * h - 4, AlignRight | AlignTop, "Sea level (m)");
  Label(surface, v.picWidth - 2, top - h - 2, AlignRight | AlignTop,
        CurveInForce(gSeaLevelCurve) ? "from file" : "sine");
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", lo);
  Label(surface, left, bottom + 4, AlignLeft | AlignTop, text);
  std::snprintf(text, sizeof text, "%.3g", hi);
  Label(surface, right, bottom + 4 + h, AlignRight | AlignTop, text);
  surface.SetBackground(MakeRgb(255, 255, 255), 1);
}
