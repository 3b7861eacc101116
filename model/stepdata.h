// What each time step of the last run used and found: sea level, supply,
// shoreline and wave-base nodes, and the depth the waves cut at each node.
// Written by the run after every step, read by the section-data exports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct StepData {
  int steps = 0;                      // steps recorded, 1 .. steps (index 0 unused)
  std::vector<double> seaLevel;       // [j] m above mean sea level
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

extern StepData gStepData;    // run control (run thread); read after the run

// Empties the record and makes room for a run of nframes time lines.
void ClearStepData();
// Appends step j (called right after AdvanceTimeStep(j), j = steps + 1).
void RecordStepData(int16_t j);
// Eroded depth of step j at node n (0 where nothing was cut).
double StepErosion(int j, int n);
