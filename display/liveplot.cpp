// The live plot drawn by the simulation thread after each time step. The
// point list is allocated before gPictureLock is taken, so the out-of-memory
// box is never shown while the picture is locked.
#include "display/liveplot.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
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
void CurvePointsOf(const double* values, int count, PointI* points) {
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
}

void DrawCurvePoints(DrawSurface& surface, const double* values, int count, PointI* points) {
  CurvePointsOf(values, count, points);
  surface.Polyline(points, count);
}

constexpr int kCurveChunk = 48;  // curve segments per dirty rectangle

int Chunks(int count) { return count > 1 ? (count - 2) / kCurveChunk + 1 : 0; }

// The live plot's curve of one step: the points' columns and rows apart
// (each computed in its own vector loop, compared a chunk at a time with
// the step before) and the bounding box of each chunk's points.
struct LiveCurve {
  std::unique_ptr<int[]> xs, ys;
  std::unique_ptr<PictureRect[]> boxes;
  int count = 0;
};

LiveCurve AllocateLiveCurve(int count) {
  LiveCurve curve;
  if (count <= 0) return curve;
  const size_t n = static_cast<size_t>(count);
  curve.xs.reset(new (std::nothrow) int[n]);
  curve.ys.reset(new (std::nothrow) int[n]);
  curve.boxes.reset(new (std::nothrow) PictureRect[static_cast<size_t>(Chunks(count)) + 1]);
  if (!curve.xs || !curve.ys || !curve.boxes) {
    curve = LiveCurve{};
    char advice[160];
    std::snprintf(advice, sizeof advice, "%zu bytes were asked for.\nReduce nx.", n * sizeof(PointI));
    ReportOutOfMemoryAdvice("curve", advice);
    return curve;
  }
  curve.count = count;
  return curve;
}

// The columns of the curve's points depend on the window alone.
struct ColumnsKey {
  int firstNode, count;
  double pxPerNode, marginX;
  bool operator==(const ColumnsKey&) const = default;
};

ColumnsKey CurrentColumnsKey(int count) {
  return ColumnsKey{gView.firstNode, count, gView.pxPerNode, static_cast<double>(gView.marginX)};
}

// NodeToX and ElevationToY of each point, as CurvePointsOf; the columns
// are copied from columnsBefore when it holds those of the same key.
void LiveCurvePointsOf(const double* values, int count, LiveCurve& curve, const int* columnsBefore) {
  const int firstNode = gView.firstNode;
  const double pxPerNode = gView.pxPerNode, marginX = gView.marginX;
  const double picHeight = gView.picHeight, elevBottom = gView.elevBottom;
  const double pxPerMetre = gView.pxPerMetre, marginY = gView.marginY;
  const double* from = values + firstNode;
  int* xs = curve.xs.get();
  int* ys = curve.ys.get();
  if (columnsBefore)
    std::memcpy(xs, columnsBefore, static_cast<size_t>(count) * sizeof(int));
  else
    for (int i = 0; i < count; ++i)
      xs[i] = TruncToIntSelect((static_cast<double>(firstNode + i) - firstNode) * pxPerNode + marginX);
  for (int i = 0; i < count; ++i)
    ys[i] = TruncToIntSelect(picHeight - ((from[i] - elevBottom) * pxPerMetre + marginY));
}

// The step before, for drawing only the segments that may change pixels.
// Guarded by gPictureLock.
struct PreviousCurve {
  const PictureSurface* picture = nullptr;
  uint64_t drawings = 0;  // the picture's DrawingCount after that step
  LiveCurve curve;
  int drawn = 0;                   // points of curve drawn
  ColumnsKey columns{0, 0, 0.0, 0.0};  // of curve's columns
  PictureRect erased{0, 0, 0, 0};  // where its white sea-level line went
};
PreviousCurve gPrevious;

int Meets(const PictureRect& a, const PictureRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PictureRect SegmentBox(int ax, int ay, int bx, int by) {
  return PictureRect{ax < bx ? ax : bx, ay < by ? ay : by, (ax < bx ? bx : ax) + 1, (ay < by ? by : ay) + 1};
}

PictureRect Union(const PictureRect& a, const PictureRect& b) {
  return PictureRect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                     a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

int SamePoints(const LiveCurve& a, const LiveCurve& b, int first, int end) {
  const size_t bytes = static_cast<size_t>(end - first) * sizeof(int);
  return std::memcmp(a.xs.get() + first, b.xs.get() + first, bytes) == 0 &&
         std::memcmp(a.ys.get() + first, b.ys.get() + first, bytes) == 0;
}

// The segments of points first .. last, in order, as runs of polylines;
// with a step before, a segment with the same two ends drew the same
// pixels then, and when the caption just drawn and the line erased since
// miss its bounding box those pixels are still black: it is passed over.
// The box of the segments drawn is marked dirty.
void DrawChunk(DrawSurface& surface, const LiveCurve& curve, int first, int last, const PreviousCurve* previous,
               const PictureRect& caption) {
  const int* xs = curve.xs.get();
  const int* ys = curve.ys.get();
  const int* xsBefore = previous ? previous->curve.xs.get() : nullptr;
  const int* ysBefore = previous ? previous->curve.ys.get() : nullptr;
  PointI run[kCurveChunk + 1];
  int runLength = 0;
  PictureRect drawnBox{0, 0, 0, 0};
  int drew = 0;
  for (int i = first; i < last; ++i) {
    const PictureRect box = SegmentBox(xs[i], ys[i], xs[i + 1], ys[i + 1]);
    const bool keep = previous && xs[i] == xsBefore[i] && ys[i] == ysBefore[i] && xs[i + 1] == xsBefore[i + 1] &&
                      ys[i + 1] == ysBefore[i + 1] && !Meets(box, caption) && !Meets(box, previous->erased);
    if (keep) {
      if (runLength > 1) surface.Polyline(run, runLength);
      runLength = 0;
      continue;
    }
    if (runLength == 0) run[runLength++] = PointI{xs[i], ys[i]};
    run[runLength++] = PointI{xs[i + 1], ys[i + 1]};
    drawnBox = drew ? Union(drawnBox, box) : box;
    drew = 1;
  }
  if (runLength > 1) surface.Polyline(run, runLength);
  if (drew) MarkPictureDirty(drawnBox);
}

// The curve through the count points of curve, every segment black, chunk
// by chunk. A chunk whose points are those of the step before (when
// nothing but the live plot drew since) has the same box; when that box
// misses the caption and the erased line the whole chunk is passed over.
void DrawLiveCurve(DrawSurface& surface, LiveCurve& curve, int count, const PreviousCurve* previous,
                   const PictureRect& caption) {
  if (previous && previous->drawn != count) previous = nullptr;
  const int chunks = Chunks(count);
  const int* xs = curve.xs.get();
  const int* ys = curve.ys.get();
  PictureRect* boxes = curve.boxes.get();
  for (int c = 0; c < chunks; ++c) {
    const int first = c * kCurveChunk;
    const int last = first + kCurveChunk < count - 1 ? first + kCurveChunk : count - 1;
    const bool same = previous && SamePoints(curve, previous->curve, first, last + 1);
    if (same) {
      boxes[c] = previous->curve.boxes.get()[c];
      if (!Meets(boxes[c], caption) && !Meets(boxes[c], previous->erased)) continue;
    } else {
      PictureRect box{xs[first], ys[first], xs[first] + 1, ys[first] + 1};
      for (int i = first + 1; i <= last; ++i) box = Union(box, PictureRect{xs[i], ys[i], xs[i] + 1, ys[i] + 1});
      boxes[c] = box;
    }
    DrawChunk(surface, curve, first, last, previous, caption);
  }
}

// A one-pixel horizontal segment from node to the last node at elevation z.
PictureRect LevelRect(int fromNode, double z) {
  const int y = ElevationToY(z);
  int from = NodeToX(fromNode), to = NodeToX(gView.lastNode);
  if (from > to) {
    const int swap = from;
    from = to;
    to = swap;
  }
  return PictureRect{from, y, to + 1, y + 1};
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
    const std::unique_lock<std::mutex> guard = LockPictureForStep();
    if (!gPicture) return;
    gPicture->FillRect(0, 0, gPicture->Width(), gPicture->Height(), kWhiteBrush);
    gPicture->Flush();
  }
  CopyPictureToWindow();
}

void LivePlotStep(double previousSeaLevel, int16_t previousShoreNode) {
  DrawLivePlotStep(LivePlotStepData{gTopo, gSeaLevel, previousSeaLevel, gTimePassed, gShoreNode, previousShoreNode});
}

// Captions as DrawLivePlotStep writes them, whose numbers hold every digit at every place after every count
// of spaces (n digits d, for n 1 .. 9), and every two digits side by side
// (d0d1d2 .. d9d).
void PrepareLivePlotCaption() {
  char caption[64];
  char number[32];
  for (int part = 0; part < 100; ++part) {
    const char digit = static_cast<char>('0' + part % 10);
    if (part < 90) {
      const int digits = part / 10 + 1;
      std::memset(number, digit, static_cast<size_t>(digits));
      number[digits] = '\0';
    } else {
      for (int i = 0; i < 10; ++i) {
        number[2 * i] = digit;
        number[2 * i + 1] = static_cast<char>('0' + i);
      }
      number[20] = digit;
      number[21] = '\0';
    }
    std::snprintf(caption, sizeof caption, "Time passed: %9s ", number);
    std::lock_guard<std::mutex> guard(gPictureLock);
    if (!gPicture) return;
    gPicture->PrepareText(gFontLarge, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), caption);
  }
}

void DrawLivePlotStep(const LivePlotStepData& step) {
  if (!gPicture || !gArraysAllocated || !step.topo) return;
  int count = 0;
  {
    std::unique_lock<std::mutex> guard = LockPictureForStep();
    count = CurvePoints(gView.lastNode + 1 - gView.firstNode);
  }
  LiveCurve curve = AllocateLiveCurve(count);
  {
    std::unique_lock<std::mutex> guard = LockPictureForStep();
    PictureSurface& surface = *gPicture;
    // The step before counts only when nothing else drew since.
    const bool continues = gPrevious.picture == gPicture && gPrevious.curve.count > 0 &&
                           surface.DrawingCount() != 0 && gPrevious.drawings == surface.DrawingCount();
    UpdateViewTransform();
    char caption[64];
    std::snprintf(caption, sizeof caption, "Time passed: %9ld ", static_cast<long>(step.timePassed));
    surface.SelectFont(gFontLarge);
    surface.SetTextAlign(AlignCentre | AlignTop);
    surface.SetTextColour(MakeRgb(0, 0, 0));
    surface.SetBackground(MakeRgb(255, 255, 255), 1);
    surface.TextOut(gView.picWidth / 2, 10, caption);
    const PictureRect captionBand{0, 10, gView.picWidth, 10 + 2 * gFontLarge.height};
    MarkPictureDirty(captionBand);
    surface.SelectPen(kBlackPen);
    // The window may have changed since the count was taken.
    const int now = CurvePoints(gView.lastNode + 1 - gView.firstNode);
    int drawn = 0;
    if (curve.count > 0) {
      drawn = now < count ? now : count;
      const bool sameColumns = gPrevious.curve.count > 0 && gPrevious.columns == CurrentColumnsKey(drawn);
      LiveCurvePointsOf(step.topo, drawn, curve, sameColumns ? gPrevious.curve.xs.get() : nullptr);
      DrawLiveCurve(surface, curve, drawn, continues ? &gPrevious : nullptr, captionBand);
    }
    surface.SelectPen(kWhitePen);
    DrawSegment(surface, step.previousShoreNode + 1, step.previousSeaLevel, gView.lastNode, step.previousSeaLevel);
    const PictureRect erased = LevelRect(step.previousShoreNode + 1, step.previousSeaLevel);
    MarkPictureDirty(erased);
    surface.SelectPen(kBlackPen);
    DrawSegment(surface, step.shoreNode + 1, step.seaLevel, gView.lastNode, step.seaLevel);
    MarkPictureDirty(LevelRect(step.shoreNode + 1, step.seaLevel));
    gPicture->Flush();
    // This step's curve becomes the step before; the old one is freed
    // below, after the lock.
    std::swap(curve, gPrevious.curve);
    gPrevious.drawn = drawn;
    gPrevious.columns = CurrentColumnsKey(drawn);
    gPrevious.erased = erased;
    gPrevious.picture = gPicture;
    gPrevious.drawings = surface.DrawingCount();
  }
  CopyDirtyPictureToWindow();
}
