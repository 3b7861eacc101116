// The step record: one row per time line of what the step that built it
// used and found. Row 0 is time 0 on the initial topography (sea level and
// shoreline only); row j is step j. The analysis of the shoreline trajectory
// reads the sea level and the shoreline (later erosion can no longer show
// where a shoreline stood); the section-data exports read every column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct StepRecord {
  int16_t steps = 0;                  // the last time line recorded; 0 after PrepareRun
  std::vector<double> seaLevel;       // [j] m above mean sea level
  std::vector<double> shoreline;      // [j] m from node 0 where the surface meets seaLevel[j]
  std::vector<double> supply;         // [j] m^2 per time unit added in step j
  std::vector<int16_t> shoreNode;     // [j] S
  std::vector<int16_t> wavebaseNode;  // [j] W
  // Eroded depth (m) of step j at nodes erosionFirst[j] .. erosionFirst[j]
  // + count - 1, stored from erosionStart[j] to erosionStart[j + 1] in
  // erosion; every other node of the step eroded nothing.
  std::vector<int16_t> erosionFirst;
  std::vector<size_t> erosionStart;
  std::vector<double> erosion;
};

extern StepRecord gStepRecord;  // written by the preparation and the run (run thread); read after the run

// Zeroed rows for time lines 0 .. rows - 1; 0 after reporting a failure.
int AllocateStepRecord(int rows);
void FreeStepRecord();

// Row 0: sea level `level` and where the initial topography gTopo meets it.
void RecordTimeZero(double level);
// Row j after AdvanceTimeStep(j): gSeaLevel, gSupply, gShoreNode,
// gWavebaseNode, the erosion of gSedDetachAll and the shoreline on gTopo.
// Rows after j no longer count (a run that starts again from step 1).
void RecordStep(int16_t j);

// Eroded depth of step j at node n (0 where nothing was cut).
double StepErosion(int j, int n);

// Position (m) where the surface z[0 .. nx] meets level: the most seaward
// node at or above that level, and the crossing between it and its seaward
// neighbour (0 when every node is drowned, nx * dx when none is).
double ShorelinePosition(const double* z, int nx, double dx, double level);
// The same where every node seaward of `from` is known to lie below level.
double ShorelinePositionFrom(const double* z, int from, int nx, double dx, double level);
