// View state: which part of the section is shown and how, the view
// transform, and the view commands (zoom, vertical scale, property).
// Written only by the user-interface thread; the live plot reads it.
#pragma once
#include <cstdint>

#include "display/property_commands.h"
#include "display/trunc.h"

// Scoped, so that their short names meet no macro or other name (X11
// defines None; the grid's "None" is NoGrid here).
enum class DisplayProperty : int32_t {
  GrainSize = 0,
  Sorting = 1,
  Permeability = 2,
  Porosity = 3,
  Facies = 4,
  Tracts = 5,  // "Systems tract": the tract of each cell's step, key surfaces, trajectory
};
enum class PlotLayout : int16_t { Normal = 0, FlattenedToTop = 1, FlattenedToBase = 2, Wheeler = 3 };
enum class GridDisplay : int16_t { Cornerpoints = 1, Columns = 2, NoGrid = 3 };
enum class MouseMode : int32_t { Idle = 0, ZoomIn = 1, ZoomOut = 3 };

struct ViewState {
  int picWidth, picHeight;  // pixels of the picture, from the screen
  int marginX;              // pixels left and right of the plot area
  int marginY;              // pixels above and below
  int firstNode;            // first node of the horizontal window
  int lastNode;             // end of the window; nodes firstNode .. lastNode - 1 get cells
  int elevBottom, elevTop;  // vertical window, whole metres
  double pxPerNode;         // derived
  double pxPerMetre;        // derived; pixels per time line in the Wheeler layout
  int16_t centreNode;       // reference node of the flattened layouts
  DisplayProperty property;
  PlotLayout layout;
  GridDisplay gridDisplay;
  MouseMode mouseMode;
  int plotWells;
  int plotImportedWells;
  double grainMin, grainMax;  // micrometres
  double sortMin, sortMax;    // phi
  double permMin, permMax;    // millidarcy
  double poroMin, poroMax;    // fraction
};

extern ViewState gView;

// Interface defaults of the window (margins, property, layout, ...).
void SetViewWindowDefaults();
// The model-dependent view defaults: windows and colour-scale limits.
void SetViewModelDefaults();

void UpdateViewTransform();
// Inline: called for every corner of every cell.
inline int NodeToX(double n) { return TruncToInt((n - gView.firstNode) * gView.pxPerNode + gView.marginX); }
inline int ElevationToY(double z) {
  return TruncToInt(gView.picHeight - ((z - gView.elevBottom) * gView.pxPerMetre + gView.marginY));
}
int FrameToY(double k);
double FlattenOffset(int n);

// The view commands change gView only (under gPictureLock, so that the
// live plot of a run sees whole windows); the caller redraws.
void ZoomAtClick(MouseMode mode, int x, int y);
void ZoomFull();
void VerticalEnlarge();
void VerticalReduce();
void VerticalFull();
void ResetView();


// Sets gView.property from a property command id; 1 when the id is one of
// the six, else 0 and nothing changes.
int SetDisplayPropertyFromCommand(int commandId);
// The Display menu's property items: the menu's check marks through the
// hook below (all unchecked, the chosen one checked), the property,
// then RefreshPicture.
void SelectDisplayProperty(int commandId);
// Installed by the desktop program: check commandId and uncheck the other
// property items; nullptr (the default) does nothing.
using PropertyMenuCheckHook = void (*)(int commandId);
void SetPropertyMenuCheckHook(PropertyMenuCheckHook hook);
