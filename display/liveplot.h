// The live plot of a run: after every time step the time caption, the
// current topography and the sea-level line are drawn into gPicture
// (holding gPictureLock) and copied to the window. The desktop program
// draws the steps on a thread of their own (display/livequeue.h).
#pragma once
#include <cstdint>

#include "platform/surface.h"

// At the start of a run: gPicture filled white.
void LivePlotStart();
// What a live-plot step draws, as the model held it after the step.
struct LivePlotStepData {
  const double* topo;  // nodes 0 .. nx
  double seaLevel, previousSeaLevel;
  int32_t timePassed;
  int16_t shoreNode, previousShoreNode;
};
// After a time step: caption, topography curve, the previous sea-level line
// erased in white and the current one drawn black seaward of the shoreline,
// in the view current when it draws. LivePlotStep takes the step from the
// model's globals.
void DrawLivePlotStep(const LivePlotStepData& step);
// Makes ready in gPicture, without drawing, what the caption's digits need
// at each place after each of the others, so that no step of a run waits
// for it. Takes gPictureLock for one caption at a time (well under 1 ms).
void PrepareLivePlotCaption();
void LivePlotStep(double previousSeaLevel, int16_t previousShoreNode);

// Polyline through count points, point i at (NodeToX(firstNode + i),
// ElevationToY(values[firstNode + i])); nodes beyond nx are left out. The
// point list is allocated per call; without memory the "curve" box is shown
// and nothing is drawn.
void DrawCurve(DrawSurface& surface, const double* values, int count);
// Straight line from (fromNode, fromZ) to (toNode, toZ) with the current pen.
void DrawSegment(DrawSurface& surface, int fromNode, double fromZ, int toNode, double toZ);
