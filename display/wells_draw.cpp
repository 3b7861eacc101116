// The model wells and the imported wells: a derrick symbol on the well line
// and a step log of permeability on a log10 scale to the left of it.
#include <cmath>

#include "display/colours.h"
#include "display/giveway.h"
#include "display/overlays.h"
#include "display/trunc.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/state.h"
#include "wells/wells.h"

namespace {

// x of permeability k (mD) in the log of a well at node n: 1 mD on the well
// line, 5000 mD five node widths to its left. Below 1 mD counts as 1 mD.
int LogX(double k, int n) {
  if (!(k >= 1.0)) k = 1.0;
  const double scale = 5.0 / std::log10(5000.0) * gView.pxPerNode;
  return TruncToInt(gView.marginX - std::log10(k) * scale + (n - gView.firstNode) * gView.pxPerNode);
}

// y of the top of the derrick's well line: 10 pixels above elevation z.
int TopY(double z) {
  return TruncToInt(gView.picHeight - ((z - gView.elevBottom) * gView.pxPerMetre + (gView.marginY + 10)));
}

int InWindow(int n) { return n >= gView.firstNode && n <= gView.lastNode; }
int InGrid(int n) { return n >= 0 && n <= gParams.nx; }

constexpr int kLogStepsPerRound = 2048;

void LogRound(RenderTurns* turns, int i) {
  if (turns && i % kLogStepsPerRound == kLogStepsPerRound - 1) turns->Between();
}

}  // namespace

void DrawDerrick(DrawSurface& surface, int xw, int yb, int yt) {
  const PointI points[8] = {{xw, yb},          {xw, yt},          {xw, yt - 60},      {xw - 10, yt - 20},
                            {xw + 6, yt - 36}, {xw - 6, yt - 36}, {xw + 10, yt - 20}, {xw, yt - 60}};
  surface.Polyline(points, 8);
}

void DrawWell(DrawSurface& surface, int n, RenderTurns* turns) {
  surface.SelectPen(kBlackPen);
  if (!InWindow(n) || !InGrid(n) || !gArraysAllocated || gParams.nframes < 1) return;
  const double offset = FlattenOffset(n);
  const int top = gParams.nframes - 1;
  surface.SelectPen(gPenWell);
  DrawDerrick(surface, NodeToX(n), ElevationToY(gStratFrame[0][n] - offset),
              TopY(gStratFrame[top][n] - offset));
  surface.SelectPen(gPenWell);
  // Row nframes exists and is zero, so k2 of the last step is 1 mD.
  for (int i = 0; i <= gParams.nframes - 2; ++i) {
    LogRound(turns, i);
    const int x0 = LogX(gPerm[i][n], n), x1 = LogX(gPerm[i + 1][n], n), x2 = LogX(gPerm[i + 2][n], n);
    const int y0 = ElevationToY(gStratFrame[i][n] - offset);
    const int y1 = ElevationToY(gStratFrame[i + 1][n] - offset);
    const PointI points[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x2, y1}};
    surface.Polyline(points, 4);
  }
}

// A well whose node lies outside the window or the grid is not drawn; a
// well without samples gets its derrick on the base surface and no log.
void DrawImportedWell(DrawSurface& surface, int k) {
  surface.SelectPen(kBlackPen);
  if (k < 1 || k > 3 || !gArraysAllocated) return;
  const ImportedWell& well = gImportedWells[k - 1];
  const int node = well.node;
  if (!InWindow(node) || !InGrid(node)) return;
  int count = well.count;
  if (count < 0) count = 0;
  if (count > kMaxWellSamples) count = kMaxWellSamples;
  // Sample elevations are (base + height) - offset, in that order.
  const double base = gStratFrame[0][node];
  const double offset = FlattenOffset(node);
  const double last = count > 0 ? well.height[count - 1] : 0.0;
  surface.SelectPen(gPenImportedWell);
  DrawDerrick(surface, NodeToX(node), ElevationToY(base - offset), TopY(base + last - offset));
  surface.SelectPen(gPenImportedWell);
  for (int i = 0; i <= count - 3; ++i) {
    const int y0 = ElevationToY(base + well.height[i] - offset);
    const int y1 = ElevationToY(base + well.height[i + 1] - offset);
    const int x0 = LogX(well.perm[i], node), x1 = LogX(well.perm[i + 1], node), x2 = LogX(well.perm[i + 2], node);
    const PointI points[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x2, y1}};
    surface.Polyline(points, 4);
  }
}
