// Tract fills, key surfaces, truncations, trajectory and their legend.
#include "display/sequence.h"

#include <cmath>
#include <vector>

#include "analysis/unconformity.h"
#include "display/colours.h"
#include "display/trunc.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/state.h"

namespace {

constexpr Brush kTractBrushes[kTractCount] = {
    {BrushSolid, MakeRgb(255, 255, 255)},  // none
    {BrushSolid, MakeRgb(90, 150, 230)},   // highstand: blue
    {BrushSolid, MakeRgb(235, 110, 110)},  // falling stage: red
    {BrushSolid, MakeRgb(255, 210, 60)},   // lowstand: yellow
    {BrushSolid, MakeRgb(100, 190, 100)},  // transgressive: green
};

constexpr Colour kSurfaceColours[kKeySurfaceCount] = {
    MakeRgb(200, 0, 200),  // maximum flooding: magenta
    MakeRgb(0, 0, 150),    // maximum regressive: navy
    MakeRgb(255, 140, 0),  // basal surface of forced regression: orange
};

constexpr int kArrowLength = 10;  // pixels from the tip back to the base
constexpr int kArrowHalfWidth = 4;
constexpr int kMaxArrows = 40;    // along the whole trajectory

// Elevations of the view's layout at the nodes the overlays read: time
// line f at node n less the flattening, neighbours held inside the grid.
struct Section {
  int first, last, nx;
  std::vector<double> offset;
  int Clamp(int n) const { return n < 0 ? 0 : (n > nx ? nx : n); }
  double E(int f, int n) const {
    n = Clamp(n);
    return gStratFrame[f][n] - offset[static_cast<size_t>(n)];
  }
  // y of the corner between nodes n - 1 and n on time line f.
  int Corner(int f, int n) const { return ElevationToY((E(f, n) + E(f, n - 1)) / 2.0); }
  // Flattening at a position between nodes (node units).
  double OffsetAt(double node) const {
    if (!(node >= 0)) node = 0;
    if (node > nx) node = nx;
    const int n = static_cast<int>(node);
    const double w = node - n;
    const double a = offset[static_cast<size_t>(n)];
    return n >= nx ? a : a + w * (offset[static_cast<size_t>(n + 1)] - a);
  }
};

Section SectionOfView() {
  Section s{gView.firstNode, gView.lastNode, gParams.nx, {}};
  if (s.first < 0) s.first = 0;
  if (s.last > s.nx + 1) s.last = s.nx + 1;
  if (s.last < s.first) s.last = s.first;
  s.offset.resize(static_cast<size_t>(s.nx + 1));
  for (int n = 0; n <= s.nx; ++n) s.offset[static_cast<size_t>(n)] = FlattenOffset(n);
  return s;
}

// 1 where time line f at node n was a surface of deposition: the layer of
// its step or of the next one has a deposit there.
int Depositional(int f, int n) {
  if (LayerPresent(gErosionThickness[f][n])) return 1;
  return f + 1 < gParams.nframes && LayerPresent(gErosionThickness[f + 1][n]);
}

void FlushLine(DrawSurface& surface, std::vector<PointI>& points) {
  if (points.size() >= 2) surface.Polyline(points.data(), static_cast<int>(points.size()));
  points.clear();
}

// Key surface on time line f: across the whole window in the Wheeler
// diagram; in the section only where it was a surface of deposition (not
// along bare ground that neither its step nor the next built on), as the
// time lines of the grid geometry run.
void DrawTimeLine(DrawSurface& surface, const Section& s, int f) {
  std::vector<PointI> points;
  if (gView.layout == PlotLayout::Wheeler) {
    const int y = FrameToY(f);
    points = {{NodeToX(s.first - 0.5), y}, {NodeToX(s.last - 0.5), y}};
    FlushLine(surface, points);
    return;
  }
  const bool columns = gView.gridDisplay == GridDisplay::Columns;
  for (int n = s.first; n < s.last && n <= s.nx; ++n) {
    if (!Depositional(f, n)) {
      FlushLine(surface, points);
      continue;
    }
    if (columns) {  // the flat tops of the columns, joined by steps
      const int y = ElevationToY(s.E(f, n));
      points.push_back({NodeToX(n - 0.5), y});
      points.push_back({NodeToX(n + 0.5), y});
    } else {
      if (points.empty()) points.push_back({NodeToX(n - 0.5), s.Corner(f, n)});
      points.push_back({NodeToX(n + 0.5), s.Corner(f, n + 1)});
    }
  }
  FlushLine(surface, points);
}

// The base of cell (f, n), which lies on time line f - 1.
void DrawCellBase(DrawSurface& surface, const Section& s, int f, int n) {
  const int xl = NodeToX(n - 0.5), xr = NodeToX(n + 0.5);
  if (gView.layout == PlotLayout::Wheeler) {
    const int y = FrameToY(f - 1);
    surface.MoveTo(xl, y);
    surface.LineTo(xr, y);
  } else if (gView.gridDisplay == GridDisplay::Columns) {
    const int y = ElevationToY(s.E(f - 1, n));
    surface.MoveTo(xl, y);
    surface.LineTo(xr, y);
  } else {
    surface.MoveTo(xl, s.Corner(f - 1, n));
    surface.LineTo(xr, s.Corner(f - 1, n + 1));
  }
}

void DrawArrowHead(DrawSurface& surface, PointI from, PointI tip) {
  const double dx = tip.x - from.x, dy = tip.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < 1.0) return;
  const double ux = dx / length, uy = dy / length;
  const double bx = tip.x - kArrowLength * ux, by = tip.y - kArrowLength * uy;
  const PointI head[3] = {tip,
                          {TruncToInt(bx - kArrowHalfWidth * uy), TruncToInt(by + kArrowHalfWidth * ux)},
                          {TruncToInt(bx + kArrowHalfWidth * uy), TruncToInt(by - kArrowHalfWidth * ux)}};
  surface.Polygon(head, 3);
}

void DrawTrajectory(DrawSurface& surface, const Section& s, const std::vector<TrajectoryStep>& steps) {
  const double dx = gParams.dx > 0 ? gParams.dx : 1;
  std::vector<PointI> points;
  for (size_t j = 0; j < steps.size(); ++j) {
    if (j > 0 && steps[j].trajectory == TrajectoryNone) break;  // not built
    const double node = steps[j].position / dx;
    const int x = NodeToX(node);
    const int y = gView.layout == PlotLayout::Wheeler ? FrameToY(static_cast<double>(j))
                                          : ElevationToY(steps[j].elevation - s.OffsetAt(node));
    points.push_back({x, y});
  }
  if (points.size() < 2) return;
  surface.SelectPen(Pen{PenSolid, kTrajectoryWidth, kTrajectoryColour});
  surface.Polyline(points.data(), static_cast<int>(points.size()));
  // Arrowheads along the way, pointing the way the shoreline went.
  const size_t every = points.size() / kMaxArrows + 1;
  surface.SelectPen(Pen{PenSolid, 1, kTrajectoryColour});
  surface.SelectBrush(Brush{BrushSolid, kTrajectoryColour});
  for (size_t j = every; j < points.size(); j += every) {
    size_t back = j - 1;  // the last point far enough back to give a direction
    while (back > 0 && std::abs(points[back].x - points[j].x) + std::abs(points[back].y - points[j].y) < 4)
      --back;
    DrawArrowHead(surface, points[back], points[j]);
  }
  DrawArrowHead(surface, points[points.size() - 2], points.back());
}

}  // namespace

const Brush& TractBrush(SystemsTract tract) {
  const int t = tract >= 0 && tract < kTractCount ? tract : 0;
  return kTractBrushes[t];
}

Colour KeySurfaceColour(KeySurface surface) {
  const int s = surface >= 0 && surface < kKeySurfaceCount ? surface : 0;
  return kSurfaceColours[s];
}

void DrawSequenceOverlays(DrawSurface& surface, const std::vector<TrajectoryStep>& steps,
                          const std::vector<KeySurfaceLine>& surfaces) {
  if (!gArraysAllocated || gParams.nframes < 1) return;
  const Section s = SectionOfView();
  // Surfaces on the same time line (an MFS that is also a BSFR) are drawn
  // widest first, so each shows as a band around the next.
  for (size_t k = 0; k < surfaces.size(); ++k) {
    const KeySurfaceLine& line = surfaces[k];
    if (line.frame < 0 || line.frame >= gParams.nframes) continue;
    int sharing = 0;
    for (size_t later = k + 1; later < surfaces.size(); ++later) sharing += surfaces[later].frame == line.frame;
    surface.SelectPen(Pen{PenSolid, kKeySurfaceWidth + 4 * sharing, KeySurfaceColour(line.kind)});
    DrawTimeLine(surface, s, line.frame);
  }
  surface.SelectPen(Pen{PenSolid, kUnconformityWidth, kUnconformityColour});
  for (int f = 2; f < gParams.nframes; ++f)
    for (int n = s.first; n < s.last && n <= s.nx; ++n)
      if (IsTruncatedBase(f, n)) DrawCellBase(surface, s, f, n);
  DrawTrajectory(surface, s, steps);
}

void DrawTractLegend(DrawSurface& surface) {
  const int mx = gView.marginX, h = gView.picHeight;
  constexpr int kSpacing = 90, kWidth = 60;
  const SystemsTract tracts[4] = {TractHighstand, TractFallingStage, TractLowstand, TractTransgressive};
  surface.SelectPen(kBlackPen);
  for (int i = 0; i < 4; ++i) {
    surface.SelectBrush(TractBrush(tracts[i]));
    surface.Rectangle(mx + kSpacing * i, h - 20, mx + kSpacing * i + kWidth, h - 10);
  }
  struct Sample {
    Colour colour;
    int width;
    const char* name;
  };
  const Sample samples[5] = {
      {KeySurfaceColour(SurfaceMaximumFlooding), kKeySurfaceWidth, "MFS"},
      {KeySurfaceColour(SurfaceMaximumRegressive), kKeySurfaceWidth, "MRS"},
      {KeySurfaceColour(SurfaceBasalForcedRegression), kKeySurfaceWidth, "BSFR"},
      {kUnconformityColour, kUnconformityWidth, "unconformity"},
      {kTrajectoryColour, kTrajectoryWidth, "shoreline"},
  };
  for (int i = 0; i < 5; ++i) {
    const int x = mx + kSpacing * (4 + i);
    surface.SelectPen(Pen{PenSolid, samples[i].width, samples[i].colour});
    surface.MoveTo(x, h - 15);
    surface.LineTo(x + kWidth, h - 15);
  }
  surface.SelectPen(Pen{PenSolid, 1, kTrajectoryColour});
  surface.SelectBrush(Brush{BrushSolid, kTrajectoryColour});
  const int xArrow = mx + kSpacing * 8 + kWidth;
  DrawArrowHead(surface, {xArrow - 20, h - 15}, {xArrow + 2, h - 15});

  surface.SelectFont(gFontSmall);
  surface.SetTextAlign(AlignCentre | AlignTop);
  for (int i = 0; i < 4; ++i) surface.TextOut(mx + kSpacing * i + kWidth / 2, h - 35, TractName(tracts[i]));
  for (int i = 0; i < 5; ++i) surface.TextOut(mx + kSpacing * (4 + i) + kWidth / 2, h - 35, samples[i].name);
}
