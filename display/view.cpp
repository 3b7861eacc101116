// View state and view commands: the record gView, the transform from nodes,
// elevations and time lines to picture pixels, and the zoom, vertical-scale
// and property commands.
#include "display/view.h"

#include <mutex>

#include "display/colours.h"
#include "display/render.h"
#include "display/trunc.h"
#include "model/parameters.h"
#include "model/state.h"

ViewState gView{};

namespace {

// The vertical window stops growing (vertical reduce, zoom out) before its
// edges leave this many metres, so it always fits the 16-bit axis values.
constexpr int kMaxElevation = 16000;

PropertyMenuCheckHook gPropertyMenuCheck = nullptr;

int16_t CentreOf(int first, int last) { return static_cast<int16_t>((first + last) / 2); }

// The window around mid with the given span, unless an edge would pass the
// bound; then the window stays as it is.
void SetVerticalWindow(double mid, double span2) {
  const double bottom = mid - span2 * 0.5;
  const double top = mid + span2 * 0.5;
  if (bottom < -kMaxElevation || top > kMaxElevation) return;
  gView.elevBottom = TruncToInt(bottom);
  gView.elevTop = TruncToInt(top);
}

// Keeps at least 1 m of vertical window so the transform never divides by zero.
void KeepVerticalWindowOpen() {
  if (gView.elevTop - gView.elevBottom < 0.00001) gView.elevTop = gView.elevBottom + 1;
}

}  // namespace

void SetViewWindowDefaults() {
  gView.marginX = 50;
  gView.marginY = 50;
  gView.property = DisplayProperty::GrainSize;
  gView.plotWells = 1;
  gView.plotImportedWells = 0;
  gView.gridDisplay = GridDisplay::Cornerpoints;
  gView.layout = PlotLayout::Normal;
  gView.mouseMode = MouseMode::Idle;
  gView.centreNode = static_cast<int16_t>(gParams.nx / 2);
}

void SetViewModelDefaults() {
  gView.firstNode = 0;
  gView.lastNode = gParams.nx;
  gView.centreNode = CentreOf(gView.firstNode, gView.lastNode);
  gView.elevBottom = -40;
  gView.elevTop = 20;
  gView.grainMin = 32.0;
  gView.grainMax = 600.0;
  gView.sortMin = 1.0;
  gView.sortMax = 1.6;
  gView.permMin = 0.0;
  gView.permMax = 1500.0;
  gView.poroMin = 0.32;
  gView.poroMax = 0.38;
}

// pxPerNode and pxPerMetre from the picture, margins and windows. An empty
// horizontal or vertical window (or no time lines in the Wheeler layout)
// counts as one unit, so the scales stay finite.
void UpdateViewTransform() {
  int nodes = gView.lastNode - gView.firstNode;
  if (nodes == 0) nodes = 1;
  gView.pxPerNode = (gView.picWidth - 2.0 * gView.marginX) / nodes;
  int rows;
  if (gView.layout == PlotLayout::Wheeler)
    rows = gParams.nframes > 0 ? gParams.nframes : 1;
  else
    rows = gView.elevTop - gView.elevBottom;
  if (rows == 0) rows = 1;
  gView.pxPerMetre = (gView.picHeight - 2.0 * gView.marginY) / rows;
}


int FrameToY(double k) { return TruncToInt(gView.picHeight - (k * gView.pxPerMetre + gView.marginY)); }

// Elevation to subtract at node n so that the flattened surface is drawn
// level at its elevation at centreNode. Nodes outside 0 .. nx (node -1 at
// the left corners of node 0) take the nearest node's offset.
double FlattenOffset(int n) {
  if (gView.layout != PlotLayout::FlattenedToTop && gView.layout != PlotLayout::FlattenedToBase) return 0.0;
  if (!gArraysAllocated || gParams.nx < 0) return 0.0;
  const int nx = gParams.nx;
  const int node = n < 0 ? 0 : (n > nx ? nx : n);
  const int centre = gView.centreNode < 0 ? 0 : (gView.centreNode > nx ? nx : gView.centreNode);
  if (gView.layout == PlotLayout::FlattenedToBase) return begintopo[node] - begintopo[centre];
  const int top = gParams.nframes > 0 ? gParams.nframes - 1 : 0;
  return gStratFrame[top][node] - gStratFrame[top][centre];
}

void ZoomAtClick(MouseMode mode, int x, int y) {
  std::lock_guard<std::mutex> guard(gPictureLock);
  const int nx = gParams.nx;
  if (mode == MouseMode::ZoomIn) {
    int half = (gView.lastNode - gView.firstNode) / 2;
    const double pxPerNode = gView.pxPerNode != 0.0 ? gView.pxPerNode : 1.0;
    const int c = TruncToInt(gView.firstNode + (x - gView.marginX) / pxPerNode);
    if (half < 2) half = 2;
    gView.firstNode = c - half / 2;
    gView.lastNode = c + half / 2;
    if (gView.firstNode < 0) gView.firstNode = 0;
    if (gView.lastNode > nx) gView.lastNode = nx;
    if (gView.lastNode - gView.firstNode < 2) {
      gView.lastNode = gView.firstNode + 2;
      if (gView.lastNode > nx) {
        gView.lastNode = nx;
        gView.firstNode = nx - 2;
      }
    }
    const double pxPerMetre = gView.pxPerMetre != 0.0 ? gView.pxPerMetre : 1.0;
    const double e = gView.elevBottom + (gView.picHeight - y - gView.marginY) / pxPerMetre;
    if (half > 2) {
      const int vhalf = (gView.elevTop - gView.elevBottom) / 2;
      gView.elevBottom = TruncToInt(e - vhalf * 0.5);
      gView.elevTop = TruncToInt(e + vhalf * 0.5);
      KeepVerticalWindowOpen();
    }
  } else if (mode == MouseMode::ZoomOut) {
    const int span2 = (gView.lastNode - gView.firstNode) * 2;
    const int mid = (gView.lastNode + gView.firstNode) / 2;
    gView.firstNode = mid - span2 / 2;
    gView.lastNode = mid + span2 / 2;
    if (gView.firstNode < 0) gView.firstNode = 0;
    if (gView.lastNode > nx) gView.lastNode = nx;
    if (gView.lastNode - gView.firstNode < 1) gView.lastNode = gView.firstNode + 1;
    const int vmid = (gView.elevBottom + gView.elevTop) / 2;
    SetVerticalWindow(vmid, (gView.elevTop - gView.elevBottom) * 2.0);
  }
  gView.centreNode = CentreOf(gView.firstNode, gView.lastNode);
}

// The vertical window from the initial height down to the foot of the
// initial slope; the caller holds gPictureLock.
static void ShowFullHeight() {
  gView.elevTop = TruncToInt(gParams.h0);
  gView.elevBottom = TruncToInt(gParams.h0 - gParams.nx * gParams.dy);
  KeepVerticalWindowOpen();
  gView.centreNode = CentreOf(gView.firstNode, gView.lastNode);
}

// Every node and the full height; the caller holds gPictureLock.
static void ShowWholeGrid() {
  gView.firstNode = 0;
  gView.lastNode = gParams.nx;
  ShowFullHeight();
}

void ZoomFull() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  ShowWholeGrid();
}

void VerticalFull() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  ShowFullHeight();
}

void VerticalEnlarge() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  const int mid = (gView.elevBottom + gView.elevTop) / 2;
  const int half = (gView.elevTop - gView.elevBottom) / 2;
  gView.elevBottom = TruncToInt(mid - half * 0.5);
  gView.elevTop = TruncToInt(mid + half * 0.5);
  KeepVerticalWindowOpen();
}

void VerticalReduce() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  const int mid = (gView.elevBottom + gView.elevTop) / 2;
  SetVerticalWindow(mid, (gView.elevTop - gView.elevBottom) * 2.0);
}

void ResetView() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  ShowWholeGrid();
}

int SetDisplayPropertyFromCommand(int commandId) {
  DisplayProperty property;
  switch (commandId) {
    case kCmdGrainSize: property = DisplayProperty::GrainSize; break;
    case kCmdSorting: property = DisplayProperty::Sorting; break;
    case kCmdPermeability: property = DisplayProperty::Permeability; break;
    case kCmdPorosity: property = DisplayProperty::Porosity; break;
    case kCmdFacies: property = DisplayProperty::Facies; break;
    case kCmdSystemsTract: property = DisplayProperty::Tracts; break;
    default: return 0;
  }
  std::lock_guard<std::mutex> guard(gPictureLock);
  gView.property = property;
  return 1;
}

void SelectDisplayProperty(int commandId) {
  if (gPropertyMenuCheck) gPropertyMenuCheck(commandId);
  SetDisplayPropertyFromCommand(commandId);
  RefreshPicture();
}

void SetPropertyMenuCheckHook(PropertyMenuCheckHook hook) { gPropertyMenuCheck = hook; }
