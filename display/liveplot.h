// The live plot of a run: after every time step the simulation thread draws
// the time caption, the current topography and the sea-level line into
// gPicture (holding gPictureLock) and copies it to the window. The desktop
// program installs LivePlotStart and LivePlotStep as run hooks.
#pragma once
#include <cstdint>

#include "platform/surface.h"

// At the start of a run: gPicture filled white.
void LivePlotStart();
// After a time step: caption, topography curve, the previous sea-level line
// erased in white and the current one drawn black seaward of the shoreline.
void LivePlotStep(double previousSeaLevel, int16_t previousShoreNode);

// Polyline through count points, point i at (NodeToX(firstNode + i),
// ElevationToY(values[firstNode + i])); nodes beyond nx are left out. The
// point list is allocated per call; without memory the "curve" box is shown
// and nothing is drawn.
void DrawCurve(DrawSurface& surface, const double* values, int count);
// Straight line from (fromNode, fromZ) to (toNode, toZ) with the current pen.
void DrawSegment(DrawSurface& surface, int fromNode, double fromZ, int toNode, double toZ);
