// Shoreline trajectory, systems tracts and key surfaces, step by step.
//
// Trajectory class of step j, from the move of the shoreline between time
// lines j - 1 and j (m, seaward positive) and the change of its elevation,
// which is the sea level where the step's surface meets the sea:
// - stationary: the shoreline moved less than a twentieth of the node
//   spacing either way;
// - transgressive: it moved landward;
// - forced regressive: it moved seaward while the sea level fell by more
//   than 1e-6 m;
// - normal regressive: it moved seaward with the sea level rising or still.
// Systems tracts follow the turns of the shoreline, found with a
// hysteresis of half the node spacing so that the step-to-step jitter of
// the shoreline does not split tracts:
// 1. a step whose sea level falls (by more than 1e-6 m) is falling-stage
//    (FSST); the basal surface of forced regression lies on the time line
//    below the first such step;
// 2. otherwise, while regressive: lowstand (LST) when a fall has come since
//    the last transgression, else highstand (HST). Once the shoreline lies
//    half a node spacing landward of its most seaward position since the
//    regression began, the steps after that position are transgressive
//    (TST) and the maximum regressive surface lies on its time line;
// 3. while transgressive: TST. Once the shoreline lies half a node spacing
//    seaward of its most landward position, the steps after that position
//    are HST and the maximum flooding surface lies on its time line (a fall
//    ends a transgression the same way, at once).
// The record starts regressive with no fall behind it.
#pragma once
#include <cstdint>
#include <vector>

enum TrajectoryClass : int8_t {
  TrajectoryNone = 0,  // row 0, the prepared state
  TrajectoryTransgressive = 1,
  TrajectoryNormalRegressive = 2,
  TrajectoryForcedRegressive = 3,
  TrajectoryStationary = 4,
};
constexpr int kTrajectoryClassCount = 5;

enum SystemsTract : int8_t {
  TractNone = 0,  // the base layer, and steps a stopped run never made
  TractHighstand = 1,
  TractFallingStage = 2,
  TractLowstand = 3,
  TractTransgressive = 4,
};
constexpr int kTractCount = 5;

enum KeySurface : int8_t {
  SurfaceMaximumFlooding = 0,
  SurfaceMaximumRegressive = 1,
  SurfaceBasalForcedRegression = 2,
};
constexpr int kKeySurfaceCount = 3;

constexpr double kStationaryShare = 0.05;  // of dx: smaller shoreline moves are stationary
constexpr double kStillSeaLevel = 1e-6;    // m: smaller sea-level changes are still
constexpr double kTurnShare = 0.5;         // of dx: the shoreline's turn must reach this far

struct TrajectoryStep {
  int32_t time = 0;      // model time at the end of the step
  double seaLevel = 0;   // m
  double position = 0;   // m from node 0 along the section
  double elevation = 0;  // m, the shoreline's elevation
  double move = 0;       // m since the time line before, seaward positive
  double rise = 0;       // m of elevation since the time line before
  TrajectoryClass trajectory = TrajectoryNone;
  SystemsTract tract = TractNone;
};

struct KeySurfaceLine {
  KeySurface kind;
  int16_t frame;  // the time line the surface follows
  int32_t time;
};

// Classes, tracts and surfaces of rows 0 .. rows - 1 from the sea level and
// the shoreline position (m) of every time line; steps is resized to rows.
void ClassifyTrajectory(const double* seaLevel, const double* shoreline, int rows, double dx,
                        int32_t dt, std::vector<TrajectoryStep>& steps,
                        std::vector<KeySurfaceLine>& surfaces);

// The same from the step record of the run in the model: the time lines a
// finished (or stopped) run built; rows beyond them get TractNone. 0 when
// the model holds no run record.
int TrajectoryOfRun(std::vector<TrajectoryStep>& steps, std::vector<KeySurfaceLine>& surfaces);

const char* TrajectoryClassName(TrajectoryClass c);  // "transgressive", ...
const char* TractName(SystemsTract t);               // "highstand", ...
const char* TractAbbreviation(SystemsTract t);       // "HST", ...
const char* KeySurfaceName(KeySurface s);            // "maximum flooding surface", ...
const char* KeySurfaceAbbreviation(KeySurface s);    // "MFS", ...
