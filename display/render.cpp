// The cross-section renderer: one filled cell per deposit and node of the
// view window, the base ticks, the time lines, the wells, the margins and
// the overlays, in this order; and the render-and-show step.
#include "display/render.h"

#include "display/dirtyregion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "analysis/tracts.h"
#include "display/colours.h"
#include "display/cornerpoints.h"
#include "display/dirtyregion.h"
#include "display/giveway.h"
#include "display/overlays.h"
#include "display/sequence.h"
#include "display/trunc.h"
#include "display/view.h"
#include "model/parallel.h"
#include "model/parameters.h"
#include "model/pendingclear.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/picture.h"
#include "platform/window.h"
#include "wells/wells.h"

namespace {


PictureCopyHook gCopyHook = nullptr;

// The "Systems tract" property: the run's steps (tract of every row) and
// key surfaces, taken under the model lock at the start of each render.
// Its fills are slots from kTractSlot on, past the brush table.
constexpr int kTractSlot = kBrushSlots;
std::vector<TrajectoryStep> gSteps;
std::vector<KeySurfaceLine> gSurfaces;

const Brush& SlotBrush(int slot) {
  return slot >= kTractSlot ? TractBrush(static_cast<SystemsTract>(slot - kTractSlot)) : gBrush[slot];
}

int TractSlot(int i) {
  const size_t row = static_cast<size_t>(i);
  return row < gSteps.size() && gSteps[row].tract != TractNone ? kTractSlot + gSteps[row].tract
                                                              : kSlotNoDeposition;
}

// The node range the renderer may read: cells of firstNode .. lastNode - 1
// held inside 0 .. nx, and neighbours taken at the nearest node inside.
struct NodeRange {
  int first, last;  // cells first .. last - 1
  int nx;
  int Clamp(int n) const { return n < 0 ? 0 : (n > nx ? nx : n); }
};

NodeRange CellRange() {
  NodeRange r{gView.firstNode, gView.lastNode, gParams.nx};
  if (r.first < 0) r.first = 0;
  if (r.last > r.nx + 1) r.last = r.nx + 1;
  if (r.last < r.first) r.last = r.first;
  return r;
}

// Per-render constants: flattening offset of every node in range and the x
// of node centres and half-way points, so the cell loop only reads arrays.
struct Geometry {
  NodeRange range;
  std::vector<double> offset;  // offset[n] for n = 0 .. nx
  std::vector<int> xHalf;      // X(first + k - 0.5), k = 0 .. cells
  std::vector<int> xCentre;    // X(first + k), k = 0 .. cells - 1

  double E(int f, int n) const { return gStratFrame[f][n] - offset[static_cast<size_t>(n)]; }
  int Cells() const { return range.last - range.first; }
};

void BuildGeometry(Geometry& g) {
  g.range = CellRange();
  const int nx = g.range.nx;
  g.offset.assign(static_cast<size_t>(nx + 1), 0.0);
  if (gView.layout == PlotLayout::FlattenedToTop || gView.layout == PlotLayout::FlattenedToBase)
    for (int n = 0; n <= nx; ++n) g.offset[static_cast<size_t>(n)] = FlattenOffset(n);
  const int cells = g.Cells();
  g.xHalf.resize(static_cast<size_t>(cells + 1));
  g.xCentre.resize(static_cast<size_t>(cells));
  for (int k = 0; k <= cells; ++k) g.xHalf[static_cast<size_t>(k)] = NodeToX(g.range.first + k - 0.5);
  for (int k = 0; k < cells; ++k) g.xCentre[static_cast<size_t>(k)] = NodeToX(g.range.first + k);
}

// y of the corners of time line f half-way between nodes: corner k lies
// between nodes first + k - 1 and first + k, at their mean elevation.
void CornerRow(const Geometry& g, int f, std::vector<int>& y) {
  const int cells = g.Cells();
  y.resize(static_cast<size_t>(cells + 1));
  for (int k = 0; k <= cells; ++k) {
    const CornerNodes c = CornerNeighbours(g.range.first + k, g.range.nx);
    y[static_cast<size_t>(k)] = ElevationToY((g.E(f, c.right) + g.E(f, c.left)) / 2.0);
  }
}

// y of time line f at the node centres (the Columns geometry).
void CentreRow(const Geometry& g, int f, std::vector<int>& y) {
  const int cells = g.Cells();
  y.resize(static_cast<size_t>(cells));
  for (int k = 0; k < cells; ++k) y[static_cast<size_t>(k)] = ElevationToY(g.E(f, g.range.first + k));
}

// Node whose deposit colours cell (i, j): its own, else the right
// neighbour's, else the left one's. Node 0 always uses its own values.
int SourceNode(const NodeRange& r, int i, int j) {
  if (LayerPresent(gErosionThickness[i][j]) || j == 0) return j;
  const int right = r.Clamp(j + 1);
  if (LayerPresent(gErosionThickness[i][right])) return right;
  return j - 1;
}

int FaciesSlot(int code, int current) {
  switch (code) {
    case FaciesNoDeposition: return kSlotNoDeposition;
    case FaciesLagoon: return 210;
    case FaciesBarrier: return 211;
    case FaciesUpperShoreface: return 212;
    case FaciesLowerShoreface: return 213;
    case FaciesShelf: return 214;
    case FaciesEroded: return kSlotEroded;
    default: return current;  // unknown code: the fill of the cell before
  }
}

// Fill slot of cell (i, j) with source node s; current is the slot in use.
int CellSlot(int i, int j, int s, int current) {
  const ViewState& v = gView;
  if (v.property == DisplayProperty::Facies) {
    const int code = (gErosionThickness[i][j] < kAbsentThickness && v.layout != PlotLayout::Wheeler) ? gFacies[i][s] : gFacies[i][j];
    return FaciesSlot(code, current);
  }
  if (v.layout == PlotLayout::Wheeler) {
    if (gFacies[i][j] == FaciesEroded) return kSlotEroded;
    if (gFacies[i][j] == FaciesNoDeposition) return kSlotNoDeposition;
  }
  switch (v.property) {
    case DisplayProperty::GrainSize: return ColourIndex(gMedian[i][s], v.grainMin, v.grainMax);
    case DisplayProperty::Sorting: return ColourIndex(gSorting[i][s], v.sortMin, v.sortMax);
    case DisplayProperty::Permeability: return ColourIndex(gPerm[i][s], v.permMin, v.permMax);
    case DisplayProperty::Porosity: return ColourIndex(gPoro[i][s], v.poroMin, v.poroMax);
    case DisplayProperty::Tracts: return TractSlot(i);
    default: return current;
  }
}

// The tick of node j below the base surface, labelled every 5 nodes.
void DrawBaseTick(DrawSurface& surface, const Geometry& g, int k) {
  const int j = g.range.first + k;
  const double b = gView.layout == PlotLayout::Wheeler ? 0.0 : g.E(0, j) - gView.elevBottom;
  const int x = g.xCentre[static_cast<size_t>(k)];
  const int y0 = TruncToInt((gView.picHeight + 5) - (gView.marginY + gView.pxPerMetre * b));
  surface.SelectPen(kBlackPen);
  surface.MoveTo(x, y0);
  surface.LineTo(x, y0 + (j % 5 == 0 ? 15 : 10));
  if (j % 5 != 0) return;
  surface.SelectFont(gFontSmall);
  surface.SetTextAlign(AlignCentre | AlignTop);
  char label[16];
  std::snprintf(label, sizeof label, "%d", j);
  surface.TextOut(x, TruncToInt(gView.picHeight - ((gView.marginY - 12) + gView.pxPerMetre * b)), label);
}

// A quadrilateral that provably fills no pixel of a picture rows tall: the
// fill covers the pixels whose centre lies inside, rows whose centre lies
// between its lowest and highest corner and columns between its leftmost
// and rightmost one, so a quad of no height or no width (a layer thinner
// than a pixel row, a node narrower than a pixel column) or one wholly
// above or below the picture draws nothing. The null pen draws no outline.
bool DrawsNoPixel(const PointI (&quad)[4], int rows) {
  int top = quad[0].y, bottom = quad[0].y, left = quad[0].x, right = quad[0].x;
  for (int c = 1; c < 4; ++c) {
    top = quad[c].y < top ? quad[c].y : top;
    bottom = quad[c].y > bottom ? quad[c].y : bottom;
    left = quad[c].x < left ? quad[c].x : left;
    right = quad[c].x > right ? quad[c].x : right;
  }
  return top == bottom || left == right || bottom <= 0 || top >= rows;
}

// The fill slot of cell (i, k) in drawing order when cells before it were
// passed over. A slot that depends on the one before (an unknown facies
// code keeps the previous cell's fill) is found by walking back through
// the passed-over cells to one whose slot is its own, or to the last cell
// drawn, whose slot is kept; before the first cell it is -1, the white
// brush of the background fill.
struct SlotTracker {
  const Geometry& g;
  int knownRow = 0, knownCell = -1;  // the last cell drawn
  int slot = -1;                     // its slot

  static constexpr int kBefore = -2;  // CellSlot's answer "the slot of the cell before"

  int SlotOf(int i, int k) const {
    for (;;) {
      const int j = g.range.first + k;
      const int own = CellSlot(i, j, SourceNode(g.range, i, j), kBefore);
      if (own != kBefore) return own;
      if (--k < 0) {
        --i;
        k = g.Cells() - 1;
      }
      if (i < 1) return -1;
      if (i == knownRow && k == knownCell) return slot;
    }
  }
};

// The quadrilateral of cell k between the time-line rows below and above.
void CellQuad(const Geometry& g, bool wheeler, GridDisplay grid, const std::vector<int>& below,
              const std::vector<int>& above, int wBelow, int wAbove, int k, PointI (&quad)[4]) {
  const size_t kk = static_cast<size_t>(k);
  const int xl = g.xHalf[kk], xr = g.xHalf[kk + 1];
  if (wheeler) {
    quad[0] = {xl, wBelow};
    quad[1] = {xr, wBelow};
    quad[2] = {xr, wAbove};
    quad[3] = {xl, wAbove};
  } else if (grid == GridDisplay::Columns) {
    quad[0] = {xl, below[kk]};
    quad[1] = {xr, below[kk]};
    quad[2] = {xr, above[kk]};
    quad[3] = {xl, above[kk]};
  } else {
    quad[0] = {xl, below[kk]};
    quad[1] = {xr, below[kk + 1]};
    quad[2] = {xr, above[kk + 1]};
    quad[3] = {xl, above[kk]};
  }
}

// The time-line rows of layer i's lower and upper edge.
void LayerRows(const Geometry& g, bool wheeler, GridDisplay grid, int i, std::vector<int>& below,
               std::vector<int>& above, int& wBelow, int& wAbove) {
  if (wheeler) {
    wBelow = FrameToY(i - 1);
    wAbove = FrameToY(i);
    return;
  }
  (grid == GridDisplay::Columns ? CentreRow(g, i - 1, below) : CornerRow(g, i - 1, below));
  (grid == GridDisplay::Columns ? CentreRow(g, i, above) : CornerRow(g, i, above));
}

// Every cell of rows 1 .. rows - 1, one call at a time, a layer a round.
// cull: on the raster picture, cells that draw no pixel are passed over; a
// vector file (EMF, SVG) keeps every cell.
void DrawCellsInOrder(DrawSurface& surface, const Geometry& g, int rows, bool cull, RenderTurns& turns) {
  const int cells = g.Cells();
  const GridDisplay grid = gView.gridDisplay;
  const bool wheeler = gView.layout == PlotLayout::Wheeler;
  const int height = gView.picHeight;
  std::vector<int> below, above;
  SlotTracker tracker{g};
  int slot = -1;  // the white brush selected by the background fill
  surface.SelectPen(kNullPen);
  for (int i = 1; i < rows; ++i) {
    turns.Between();
    int wBelow = 0, wAbove = 0;
    LayerRows(g, wheeler, grid, i, below, above, wBelow, wAbove);
    for (int k = 0; k < cells; ++k) {
      PointI quad[4];
      CellQuad(g, wheeler, grid, below, above, wBelow, wAbove, k, quad);
      if (cull && DrawsNoPixel(quad, height)) continue;
      const int next = cull ? tracker.SlotOf(i, k) : CellSlot(i, g.range.first + k, SourceNode(g.range, i, g.range.first + k), slot);
      tracker.slot = next;
      tracker.knownRow = i;
      tracker.knownCell = k;
      if (next != slot) {
        slot = next;
        surface.SelectBrush(SlotBrush(slot));
      }
      surface.Polygon(quad, 4);
    }
  }
}

// A cell of a block of layers on the raster picture that fills pixels.
struct CellFill {
  PointI quad[4];
  int k;     // its cell in the layer
  int slot;  // its fill slot, SlotTracker::kBefore until resolved
};

constexpr size_t kCellsPerBlock = 1 << 20;  // cells of the layers prepared together

// Every cell on the raster picture, the result pixel for pixel that of
// drawing every cell in order: blocks of layers are prepared in parallel
// (each layer's quads and fills depend on that layer alone; cells that draw
// no pixel are left out), the fills that depend on the cell before are then
// resolved in order, and the picture's rows are shared out in bands, each
// band drawing the block's cells that reach it in order, clipped to its
// rows.
void DrawCellsOnPicture(PictureSurface& picture, DrawSurface& surface, const Geometry& g, int rows) {
  const int cells = g.Cells();
  if (cells <= 0 || rows <= 1) return;
  const GridDisplay grid = gView.gridDisplay;
  const bool wheeler = gView.layout == PlotLayout::Wheeler;
  const int height = picture.Height();
  const size_t perLayer = static_cast<size_t>(cells);
  const size_t layersPerBlock =
      std::min(kCellsPerBlock / perLayer > 0 ? kCellsPerBlock / perLayer : 1, static_cast<size_t>(rows - 1));
  std::vector<std::vector<CellFill>> layerFills(layersPerBlock);
  SlotTracker tracker{g};
  const unsigned threads = WorkerThreads();
  const int bands = static_cast<int>(threads < 1 ? 1 : threads);
  const int bandRows = (height + bands - 1) / bands;
  std::vector<std::vector<const CellFill*>> bins(static_cast<size_t>(bands));  // in drawing order
  for (int firstLayer = 1; firstLayer < rows; firstLayer += static_cast<int>(layersPerBlock)) {
    const int endLayer = std::min(rows, firstLayer + static_cast<int>(layersPerBlock));
    const size_t layers = static_cast<size_t>(endLayer - firstLayer);
    ParallelFor(layers, 16, [&](size_t from, size_t to) {
      std::vector<int> below, above;
      if (!wheeler) {
        const int i = firstLayer + static_cast<int>(from);
        (grid == GridDisplay::Columns ? CentreRow(g, i - 1, below) : CornerRow(g, i - 1, below));
      }
      for (size_t l = from; l < to; ++l) {
        const int i = firstLayer + static_cast<int>(l);
        int wBelow = 0, wAbove = 0;
        if (wheeler) {
          wBelow = FrameToY(i - 1);
          wAbove = FrameToY(i);
        } else {
          (grid == GridDisplay::Columns ? CentreRow(g, i, above) : CornerRow(g, i, above));
        }
        std::vector<CellFill>& fills = layerFills[l];
        fills.clear();
        for (int k = 0; k < cells; ++k) {
          CellFill cell;
          CellQuad(g, wheeler, grid, below, above, wBelow, wAbove, k, cell.quad);
          if (DrawsNoPixel(cell.quad, height)) continue;
          const int j = g.range.first + k;
          cell.k = k;
          cell.slot = CellSlot(i, j, SourceNode(g.range, i, j), SlotTracker::kBefore);
          fills.push_back(cell);
        }
        below.swap(above);
      }
    });
    for (std::vector<const CellFill*>& bin : bins) bin.clear();
    for (size_t l = 0; l < layers; ++l) {
      const int i = firstLayer + static_cast<int>(l);
      for (CellFill& cell : layerFills[l]) {
        if (cell.slot == SlotTracker::kBefore) cell.slot = tracker.SlotOf(i, cell.k);
        tracker.slot = cell.slot;
        tracker.knownRow = i;
        tracker.knownCell = cell.k;
        int minY = cell.quad[0].y, maxY = cell.quad[0].y;
        for (int q = 1; q < 4; ++q) {
          minY = std::min(minY, cell.quad[q].y);
          maxY = std::max(maxY, cell.quad[q].y);
        }
        // It fills rows minY .. maxY - 1 at most, inside the picture.
        const int firstBand = std::max(minY, 0) / bandRows;
        const int lastBand = std::min(maxY - 1, height - 1) / bandRows;
        for (int b = firstBand; b <= lastBand; ++b) bins[static_cast<size_t>(b)].push_back(&cell);
      }
    }
    ParallelFor(static_cast<size_t>(bands), 1, [&](size_t from, size_t to) {
      for (size_t b = from; b < to; ++b) {
        const int top = static_cast<int>(b) * bandRows, bottom = std::min(height, top + bandRows);
        for (const CellFill* cell : bins[b])
          picture.FillPolygonRows(cell->quad, 4, SlotBrush(cell->slot), top, bottom);
      }
    });
  }
  // The brush selected at the end is that of the last cell, as drawing
  // every cell in order would leave it.
  const int lastSlot = (tracker.knownRow == rows - 1 && tracker.knownCell == cells - 1)
                           ? tracker.slot
                           : tracker.SlotOf(rows - 1, cells - 1);
  surface.SelectPen(kNullPen);
  if (lastSlot >= 0) surface.SelectBrush(SlotBrush(lastSlot));
}

// Below these the threads cost more than they give: the Wheeler diagram's
// upright rectangles fill faster than the sloping cells of the section,
// which share out well from four cores on.
constexpr long kParallelCells = 400000;
constexpr long kParallelSlopingCells = 16000;
constexpr unsigned kSlopingCellsCores = 4;

// Every cell of rows 1 .. rows - 1, in that order. picture: gPicture when
// surface draws into it. A render that gives way draws them in order, a
// layer a round.
void DrawCells(DrawSurface& surface, PictureSurface* picture, const Geometry& g, int rows,
               RenderTurns& turns) {
  const bool sloping = gView.layout != PlotLayout::Wheeler && WorkerThreads() >= kSlopingCellsCores;
  const long enough = sloping ? kParallelSlopingCells : kParallelCells;
  if (picture && !turns.Active() && static_cast<long>(g.Cells()) * rows >= enough && WorkerThreads() > 1) {
    const PointI none[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    if (picture->FillPolygonRows(none, 4, kWhiteBrush, 0, 0)) {
      DrawCellsOnPicture(*picture, surface, g, rows);
      return;
    }
  }
  DrawCellsInOrder(surface, g, rows, picture != nullptr, turns);
}

// The time lines every timelineInterval time lines, node 0 left out, a
// time line a round.
void DrawTimeLines(DrawSurface& surface, const Geometry& g, RenderTurns& turns) {
  const int interval = gParams.timelineInterval;
  if (interval <= 0) return;
  surface.SelectPen(kBlackPen);
  const int cells = g.Cells();
  std::vector<int> y;
  for (int i = interval; i <= gParams.nframes - 1; i += interval) {
    turns.Between();
    if (gView.gridDisplay == GridDisplay::Columns) {
      for (int k = 0; k < cells; ++k) {
        const int j = g.range.first + k;
        if (j == 0) continue;
        surface.MoveTo(NodeToX(j - 1), ElevationToY(g.E(i, j - 1)));
        surface.LineTo(g.xCentre[static_cast<size_t>(k)], ElevationToY(g.E(i, j)));
      }
    } else {
      CornerRow(g, i, y);
      for (int k = 0; k < cells; ++k) {
        if (g.range.first + k == 0) continue;
        const size_t kk = static_cast<size_t>(k);
        surface.MoveTo(g.xHalf[kk], y[kk]);
        surface.LineTo(g.xHalf[kk + 1], y[kk + 1]);
      }
    }
  }
}

// White margins over what the cells drew beyond the plot area; the column
// x = marginX - 1 is kept.
void WipeMargins(DrawSurface& surface) {
  const int w = gView.picWidth, h = gView.picHeight;
  surface.FillRect(0, 0, gView.marginX - 1, h, kWhiteBrush);
  surface.FillRect(w - gView.marginX, 0, w, h, kWhiteBrush);
  surface.FillRect(0, 0, w, gView.marginY, kWhiteBrush);
  surface.FillRect(0, h - gView.marginY, w, h, kWhiteBrush);
}

}  // namespace

namespace {

constexpr int kBackgroundRowsPerRound = 128;

// The render: see RenderSection. picture: gPicture when surface draws into
// it. Base ticks, layers of cells, time lines, wells and the pieces drawn
// after the model arrays are rounds of turns.
void RenderSectionIn(DrawSurface& surface, PictureSurface* picture, RenderTurns& turns) {
  if (!gArraysAllocated || gParams.nframes < 1) return;
  AwaitClearedModelArrays();  // rows a starting run still clears are drawn as cleared
  SetCursorShape(CursorWait);
  UpdateViewTransform();
  // The background; a render that gives way fills it in bands of rows.
  if (!turns.Active()) surface.FillRect(0, 0, gView.picWidth, gView.picHeight, kWhiteBrush);
  for (int top = 0; turns.Active() && top < gView.picHeight; top += kBackgroundRowsPerRound) {
    turns.Between();
    surface.FillRect(0, top, gView.picWidth, std::min(top + kBackgroundRowsPerRound, gView.picHeight),
                     kWhiteBrush);
  }
  surface.SelectBrush(kWhiteBrush);
  surface.SelectPen(kNullPen);
  // A fresh device context's text state: black text on an opaque white
  // background, which is also what the hatch shows between its lines.
  surface.SetTextColour(MakeRgb(0, 0, 0));
  surface.SetBackground(MakeRgb(255, 255, 255), 1);

  {
    std::unique_lock<std::shared_mutex> model(gModelLock, std::defer_lock);
    turns.TakeModel(model);
    Geometry g;
    BuildGeometry(g);
    const int rows = (gSimDone && gView.gridDisplay != GridDisplay::NoGrid) ? gParams.nframes : 1;
    constexpr int kTicksPerRound = 32;
    for (int k = 0; k < g.Cells(); ++k) {
      if (k % kTicksPerRound == kTicksPerRound - 1) turns.Between();
      DrawBaseTick(surface, g, k);
    }

    const bool tracts = gView.property == DisplayProperty::Tracts && gSimDone;
    if (tracts) TrajectoryOfRun(gSteps, gSurfaces);
    DrawCells(surface, picture, g, rows, turns);

    if (gView.layout != PlotLayout::Wheeler && gView.gridDisplay != GridDisplay::NoGrid)
      DrawTimeLines(surface, g, turns);
    if (tracts) DrawSequenceOverlays(surface, gSteps, gSurfaces);
    if (gView.layout != PlotLayout::Wheeler) {
      if (gView.plotImportedWells && gWellsImported)
        for (int k = 1; k <= 3; ++k) {
          turns.Between();
          DrawImportedWell(surface, k);
        }
      if (gView.plotWells)
        for (int k = 0; k < 3; ++k) {
          turns.Between();
          DrawWell(surface, gParams.wellpositions[k], &turns);
        }
    }
    turns.DropModel();
  }
  turns.Between();
  WipeMargins(surface);
  turns.Between();
  DrawLegend(surface);
  turns.Between();
  DrawTimeCaption(surface);
  turns.Between();
  DrawElevationAxis(surface, &turns);
  turns.Between();
  DrawSeaLevelPanel(surface);
  SetCursorShape(CursorArrow);
}

// The render by a caller that took gPictureLock through picture: while a
// run goes it gives way to the run's steps, and draws into gPicture through
// a surface that selects its own objects again after the live plot drew.
void RenderHolding(DrawSurface& surface, std::unique_lock<std::mutex>& picture) {
  const bool run = gRunState.load() != RunIdle;
  PictureSurface* raster = gPicture && &surface == static_cast<DrawSurface*>(gPicture) ? gPicture : nullptr;
  if (run && raster) {
    KeptStateSurface kept(surface);
    RenderTurns turns(true, &picture, &kept);
    RenderSectionIn(kept, raster, turns);
    return;
  }
  RenderTurns turns(run, &picture, nullptr);
  RenderSectionIn(surface, raster, turns);
}

}  // namespace

// Reads gView, the model arrays, gSimDone and the imported wells; writes
// only gView's transform fields. Draws nothing while the model arrays are
// not allocated. The arrays are read holding gModelLock exclusively, so a
// run's step, BuildFrames or property block is seen whole; the caller must
// not hold gModelLock (it holds gPictureLock, taken first).
void RenderSection(DrawSurface& surface) {
  PictureSurface* raster = gPicture && &surface == static_cast<DrawSurface*>(gPicture) ? gPicture : nullptr;
  RenderTurns none(false, nullptr, nullptr);
  RenderSectionIn(surface, raster, none);
}

void RenderSectionLocked(DrawSurface& surface) {
  std::unique_lock<std::mutex> picture(gPictureLock);
  RenderHolding(surface, picture);
}

void RefreshPicture() {
  {
    std::unique_lock<std::mutex> picture(gPictureLock);
    if (gPicture && gArraysAllocated) {
      RenderHolding(*gPicture, picture);
      gPicture->Flush();
    }
  }
  CopyPictureToWindow();
}

void SetPictureCopyHook(PictureCopyHook hook) { gCopyHook = hook; }

void CopyPictureToWindow() {
  {
    std::lock_guard<std::mutex> guard(gPictureLock);
    MarkWholePictureDirty();
  }
  if (gCopyHook) gCopyHook();
}

void CopyDirtyPictureToWindow() {
  if (gCopyHook) gCopyHook();
}
