// The "Systems tract" display: the tract fills of the cells, the key
// surfaces as bold coloured lines, the erosional truncations, the shoreline
// trajectory as a line with arrows, and its legend. Drawn only when that
// property is shown; every layout, the Wheeler diagram included.
#pragma once
#include <vector>

#include "analysis/tracts.h"
#include "platform/surface.h"

// Fill of the cells built in a tract (TractNone: white, like no deposition).
const Brush& TractBrush(SystemsTract tract);
// Colour of the bold line of a key surface.
Colour KeySurfaceColour(KeySurface surface);
constexpr Colour kUnconformityColour = MakeRgb(139, 69, 19);
constexpr Colour kTrajectoryColour = MakeRgb(0, 0, 0);
constexpr int kKeySurfaceWidth = 3;    // pixels
constexpr int kUnconformityWidth = 3;  // pixels
constexpr int kTrajectoryWidth = 2;    // pixels

// Key surfaces, truncations and trajectory over the cells, in the view's
// layout and geometry. The caller holds gModelLock and has refreshed the
// view transform; steps and surfaces are those of TrajectoryOfRun.
void DrawSequenceOverlays(DrawSurface& surface, const std::vector<TrajectoryStep>& steps,
                          const std::vector<KeySurfaceLine>& surfaces);

// The legend in the bottom margin: four tract swatches, then samples of the
// three key surfaces, the unconformity and the shoreline trajectory.
void DrawTractLegend(DrawSurface& surface);
