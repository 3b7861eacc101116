// The step record: per time line, the sea level of the step that built it
// and where the surface it left meets that sea level. The analysis of the
// shoreline trajectory reads it after the run; later erosion can no longer
// show where a shoreline stood.
#pragma once
#include <cstdint>

extern double* gStepSeaLevel;   // [f] m; row 0: time 0 on the initial topography
extern double* gStepShoreline;  // [f] m from node 0 along the section
extern int16_t gStepsRecorded;  // the last time line recorded; 0 after PrepareRun

// Rows for time lines 0 .. rows - 1; 0 after reporting a failure.
int AllocateStepRecord(int rows);
void FreeStepRecord();

// Records time line j with sea level `level` and gTopo: the most seaward
// node at or above that level, and the crossing between it and its seaward neighbour
// (0 when every node is drowned, nx * dx when none is).
void RecordTimeStep(int16_t j, double level);

// Position (m) where the surface z[0 .. nx] meets level, as RecordTimeStep finds it.
double ShorelinePosition(const double* z, int nx, double dx, double level);
