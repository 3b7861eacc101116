// One time step: sea level, shoreline, wave base and lagoon, shoreface
// erosion, supply, landward and seaward transport, deposition, topography
// and facies of layer j.
#pragma once
#include <cstdint>

extern int16_t gShoreNode;     // S, shoreline node, 1 .. nx - 1
extern int16_t gWavebaseNode;  // W, wave-base node, 1 .. nx - 1
extern int16_t gLagoonNode;    // L, seaward lagoon node, or -1 without lagoon
extern double gSupply;         // m^2 per time unit, supply added in the step (sum of the class shares)

// Builds time line j (1 .. nframes - 1); gTimePassed must hold j * dt.
void AdvanceTimeStep(int16_t j);

// A new preparation: the time step forgets what it knew of emptied layers
// (it also does so itself when a step does not follow the one before).
void ForgetClearedRows();

// After step j (AdvanceTimeStep, nothing changed since): a node seaward of
// which every bed of gTopo lies below level, for a landward search of the
// shoreline to start from; nx when the step cannot tell (another step,
// level or topography, a new preparation).
int SeawardBelowFrom(int16_t j, double level);

// Starting at nx and going landward, the first node whose gTopo is at or
// above level, not landward of lowest - 1; clamped to 1 .. nx - 1.
int16_t FindWavebaseNode(double level, int16_t lowest);
// The landward searches' fast start: from n, four nodes at a time, down to
// no lower than `lowest`, while all four lie below level. A search that
// then goes on node by node stops where it would have stopped alone.
int SkipBelow(const double* topo, int n, int lowest, double level);
// The same search in the topography topo[0 .. nx].
int16_t FindWavebaseNodeIn(const double* topo, double level, int16_t lowest);
// Tests: 0 keeps the seaward pass of five classes to two-lane vectors on
// any processor; 1 (the default) lets it take four lanes where the
// processor has them.
void UseWideTimeStep(int wide);
// 1 when the processor runs the four-lane seaward pass.
int WideTimeStepAvailable();
