// Legends, axes and overlays that RenderSection draws besides the cells:
// wells with their permeability logs, the legend and title, the time
// caption and the elevation axis.
#pragma once
#include "platform/surface.h"

class RenderTurns;

// Model well at node n with its log from gPerm; nothing outside the window.
// A render that gives way (display/giveway.h) passes its turns: a round
// is some two thousand steps of the log. An imported well (700 samples at
// most) is one round.
void DrawWell(DrawSurface& surface, int n, RenderTurns* turns = nullptr);
// Imported well k (1, 2 or 3) of gImportedWells.
void DrawImportedWell(DrawSurface& surface, int k);
// Colour bar with its eleven labels, or the facies swatches; and the title.
void DrawLegend(DrawSurface& surface);
// "Time passed: ..." with gTimePassed, centred at the top.
void DrawTimeCaption(DrawSurface& surface);
// The vertical axis in the left margin (metres, or time lines in the
// Wheeler layout); a round of turns is 16 of its ticks.
void DrawElevationAxis(DrawSurface& surface, RenderTurns* turns = nullptr);

// Polyline of the derrick symbol for a well line at x = xw from yb up to yt.
void DrawDerrick(DrawSurface& surface, int xw, int yb, int yt);

// In the Wheeler layout, the sea level of every time step (sine or curve in
// force) in a panel in the right margin, along the diagram's time axis.
void DrawSeaLevelPanel(DrawSurface& surface);
// The panel's columns, left .. right; 0 when there is no room or no step.
int SeaLevelPanelBounds(int* left, int* right);
