// The live plot drawn by the simulation thread after each time step. The
// point list is allocated before gPictureLock is taken, so the out-of-memory
// box is never shown while the picture is locked.
#include "display/liveplot.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "display/colours.h"
#include "display/dirtyregion.h"
#include "display/lockwait.h"
#include "display/render.h"
#include "display/trunc.h"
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

// TruncToInt without branches (the same value for every double, NaN
// included), so that the point loop below runs on vector registers.
inline int TruncToIntSelect(double v) {
  double held = v > 1e9 ? 1e9 : v;
  held = held < -1e9 ? -1e9 : held;
  return static_cast<int>(v == v ? held : 0.0);
}

// NodeToX and ElevationToY of each point, the same expressions inline.
void DrawCurvePoints(DrawSurface& surface, const double* values, int count, PointI* points) {
  const int firstNode = gView.firstNode;
  const double pxPerNode = gView.pxPerNode, marginX = gView.marginX;
  const double picHeight = gView.picHeight, elevBottom = gView.elevBottom;
  const double pxPerMetre = gView.pxPerMetre, marginY = gView.marginY;
  const double* from = values + firstNode;
  for (int i = 0; i < count; ++i) {
    const int n = firstNode + i;
    points[i] = PointI{TruncToIntSelect((static_cast<double>(n) - firstNode) * pxPerNode + marginX),
                       TruncToIntSelect(picHeight - ((from[i] - elevBottom) * pxPerMetre + marginY))};
  }
  surface.Polyline(points, count);
}

constexpr int kCurveChunk = 48;  // curve points per dirty rectangle

// The one-pixel polyline through points, as rectangles around runs of
// points (each run shares its last point with the next, so that every
// segment lies inside one rectangle).
void MarkCurveDirty(const PointI* points, int count) {
  for (int first = 0; first + 1 < count; first += kCurveChunk) {
    const int last = first + kCurveChunk < count ? first + kCurveChunk : count - 1;
    PictureRect box{points[first].x, points[first].y, points[first].x + 1, points[first].y + 1};
    for (int i = first + 1; i <= last; ++i) {
      if (points[i].x < box.left) box.left = points[i].x;
      if (points[i].x + 1 > box.right) box.right = points[i].x + 1;
      if (points[i].y < box.top) box.top = points[i].y;
      if (points[i].y + 1 > box.bottom) box.bottom = points[i].y + 1;
    }
    MarkPictureDirty(box);
  }
  if (count == 1) MarkPictureDirty({points[0].x, points[0].y, points[0].x + 1, points[0].y + 1});
}

// A one-pixel horizontal segment from node to the last node at elevation z.
void MarkLevelDirty(int fromNode, double z) {
  const int y = ElevationToY(z);
  int from = NodeToX(fromNode), to = NodeToX(gView.lastNode);
  if (from > to) {
    const int swap = from;
    from = to;
    to = swap;
  }
  MarkPictureDirty({from, y, to + 1, y + 1});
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
    std::unique_lock<std::mutex> guard = LockPictureForStep();
    count = CurvePoints(gView.lastNode + 1 - gView.firstNode);
  }
  points = AllocateCurve(count);
  {
    std::unique_lock<std::mutex> guard = LockPictureForStep();
    DrawSurface& surface = *gPicture;
    UpdateViewTransform();
    char caption[64];
    std::snprintf(caption, sizeof caption, "Time passed: %9ld ", static_cast<long>(gTimePassed));
    surface.SelectFont(gFontLarge);
    surface.SetTextAlign(AlignCentre | AlignTop);
    surface.SetTextColour(MakeRgb(0, 0, 0));
    surface.SetBackground(MakeRgb(255, 255, 255), 1);
    surface.TextOut(gView.picWidth / 2, 10, caption);
    MarkPictureDirty({0, 10, gView.picWidth, 10 + 2 * gFontLarge.height});
    surface.SelectPen(kBlackPen);
    // The window may have changed since the count was taken.
    const int now = CurvePoints(gView.lastNode + 1 - gView.firstNode);
    if (points) {
      const int drawn = now < count ? now : count;
      DrawCurvePoints(surface, gTopo, drawn, points.get());
      MarkCurveDirty(points.get(), drawn);
    }
    surface.SelectPen(kWhitePen);
    DrawSegment(surface, previousShoreNode + 1, previousSeaLevel, gView.lastNode, previousSeaLevel);
    MarkLevelDirty(previousShoreNode + 1, previousSeaLevel);
    surface.SelectPen(kBlackPen);
    DrawSegment(surface, gShoreNode + 1, gSeaLevel, gView.lastNode, gSeaLevel);
    MarkLevelDirty(gShoreNode + 1, gSeaLevel);
    gPicture->Flush();
  }
  CopyDirtyPictureToWindow();
}
