// The live plot drawn by the simulation thread after each time step. The
// point list is allocated before gPictureLock is taken, so the out-of-memory
// box is never shown while the picture is locked.
#include "display/liveplot.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

namespace {

// Number of curve points that stay inside the node range 0 .. nx.
int CurvePoints(int count) {
  const int available = gParams.nx + 1 - gView.firstNode;
  if (gView.firstNode < 0 || available <= 0) return 0;
  return count < available ? count : available;
}

std::unique_ptr<PointI[]> AllocateCurve(int count) {
  if (count <= 0) return nullptr;
  std::unique_ptr<PointI[]> points(new (std::nothrow) PointI[static_cast<size_t>(count)]);
  if (!points) {
    char advice[160];
    std::snprintf(advice, sizeof advice, "%zu bytes were asked for.\nReduce nx.",
                  static_cast<size_t>(count) * sizeof(PointI));
    ReportOutOfMemoryAdvice("curve", advice);
  }
  return points;
}

void DrawCurvePoints(DrawSurface& surface, const double* values, int count, PointI* points) {
  for (int i = 0; i < count; ++i) {
    const int n = gView.firstNode + i;
    points[i] = PointI{NodeToX(n), ElevationToY(values[n])};
  }
  surface.Polyline(points, count);
}

}  // namespace

void DrawCurve(DrawSurface& surface, const double* values, int count) {
  if (!values) return;
  count = CurvePoints(count);
  std::unique_ptr<PointI[]> points = AllocateCurve(count);
  if (points) DrawCurvePoints(surface, values, count, points.get());
}

void DrawSegment(DrawSurface& surface, int fromNode, double fromZ, int toNode, double toZ) {
  surface.MoveTo(NodeToX(fromNode), ElevationToY(fromZ));
  surface.LineTo(NodeToX(toNode), ElevationToY(toZ));
}

void LivePlotStart() {
  {
    std::lock_guard<std::mutex> guard(gPictureLock);
    if (!gPicture) return;
    gPicture->FillRect(0, 0, gPicture->Width(), gPicture->Height(), kWhiteBrush);
    gPicture->Flush();
  }
  CopyPictureToWindow();
}

void LivePlotStep(double previousSeaLevel, int16_t previousShoreNode) {
  if (!gPicture || !gArraysAllocated) return;
  int count = 0;
  std::unique_ptr<PointI[]> points;
  {
    std::lock_guard<std::mutex> guard(gPictureLock);
    count = CurvePoints(gView.lastNode + 1 - gView.firstNode);
  }
  points = AllocateCurve(count);
  {
    std::lock_guard<std::mutex> guard(gPictureLock);
    DrawSurface& surface = *gPicture;
    UpdateViewTransform();
    char caption[64];
    std::snprintf(caption, sizeof caption, "Time passed: %9ld ", static_cast<long>(gTimePassed));
    surface.SelectFont(gFontLarge);
    surface.SetTextAlign(AlignCentre | AlignTop);
    surface.SetTextColour(MakeRgb(0, 0, 0));
    surface.SetBackground(MakeRgb(255, 255, 255), 1);
    surface.TextOut(gView.picWidth / 2, 10, caption);
    surface.SelectPen(kBlackPen);
    // The window may have changed since the count was taken.
    const int now = CurvePoints(gView.lastNode + 1 - gView.firstNode);
    if (points) DrawCurvePoints(surface, gTopo, now < count ? now : count, points.get());
    surface.SelectPen(kWhitePen);
    DrawSegment(surface, previousShoreNode + 1, previousSeaLevel, gView.lastNode, previousSeaLevel);
    surface.SelectPen(kBlackPen);
    DrawSegment(surface, gShoreNode + 1, gSeaLevel, gView.lastNode, gSeaLevel);
    gPicture->Flush();
  }
  CopyPictureToWindow();
}
