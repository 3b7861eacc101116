// Trajectory classes, systems tracts and key surfaces (rules in tracts.h).
#include "analysis/tracts.h"

#include "model/parameters.h"
#include "model/state.h"
#include "model/steprecord.h"

#include <algorithm>

namespace {

// The order of the tests decides: a small move is stationary even while the sea falls, and a
// landward move is transgressive whatever the sea does. With dx = 100 the limit is 5 m: a move of
// 4 is stationary, -6 transgressive, and 6 with a rise of -0.01 forced regressive.
TrajectoryClass ClassOf(double move, double rise, double dx) {
  const double still = kStationaryShare * dx;
  if (move < still && move > -still) return TrajectoryStationary;
  if (move < 0) return TrajectoryTransgressive;
  if (rise < -kStillSeaLevel) return TrajectoryForcedRegressive;
  return TrajectoryNormalRegressive;
}

// The tract rules of tracts.h over the whole record, with the state of the
// regression or transgression in force.
class TractTracker {
 public:
  TractTracker(std::vector<TrajectoryStep>& steps, std::vector<KeySurfaceLine>& surfaces, double dx,
               int32_t dt)
      : steps_(steps), surfaces_(surfaces), turn_(kTurnShare * dx), dt_(dt) {}

  // Needs j = 1, 2, 3 and so on in order, with position and rise of row j filled in, because it
  // reads the row before and may relabel rows already passed. The tract set here is provisional
  // until the shoreline turns.
  void Step(int j) {
    TrajectoryStep& s = steps_[Row(j)];
    if (s.rise < -kStillSeaLevel) {
      Fall(j);
    } else if (transgressive_) {
      s.tract = TractTransgressive;
      if (Position(j) < Position(extreme_)) extreme_ = j;
      if (Position(j) - Position(extreme_) >= turn_) EndTransgression(j);
    } else {
      s.tract = afterFall_ ? TractLowstand : TractHighstand;
      if (Position(j) > Position(extreme_)) extreme_ = j;
      if (Position(extreme_) - Position(j) >= turn_) BeginTransgression(j);
    }
  }

 private:
  static size_t Row(int j) { return static_cast<size_t>(j); }
  double Position(int j) const { return steps_[Row(j)].position; }
  void Add(KeySurface kind, int frame) {
    surfaces_.push_back({kind, static_cast<int16_t>(frame), static_cast<int32_t>(frame) * dt_});
  }

  void Fall(int j) {
    // Stops at j - 1 because step j itself belongs to the fall. Running first, it also lists the
    // flooding surface ahead of the basal one.
    if (transgressive_) EndTransgression(j - 1);
    const bool first = steps_[Row(j - 1)].tract != TractFallingStage;
    if (first && j >= 2) Add(SurfaceBasalForcedRegression, j - 1);
    steps_[Row(j)].tract = TractFallingStage;
    afterFall_ = true;
    // The first falling step restarts the search for the most seaward line, so a later turn is
    // measured from this fall and not from the highstand before it.
    if (first || Position(j) > Position(extreme_)) extreme_ = j;
    lastFall_ = j;
  }

  // The shoreline has turned landward: the steps after its most seaward
  // position (not those of a fall) become TST.
  void BeginTransgression(int j) {
    const int from = std::max(extreme_, lastFall_);
    if (from >= 1) Add(SurfaceMaximumRegressive, from);
    extreme_ = j;
    for (int k = from + 1; k <= j; ++k) {
      steps_[Row(k)].tract = TractTransgressive;
      if (Position(k) < Position(extreme_)) extreme_ = k;
    }
    transgressive_ = true;
    afterFall_ = false;
  }

  // The transgression ends at its most landward shoreline; the steps after
  // it up to j become HST.
  void EndTransgression(int j) {
    Add(SurfaceMaximumFlooding, extreme_);
    const int from = extreme_;
    extreme_ = from;
    for (int k = from + 1; k <= j; ++k) {
      steps_[Row(k)].tract = TractHighstand;
      if (Position(k) > Position(extreme_)) extreme_ = k;
    }
    transgressive_ = false;
  }

  std::vector<TrajectoryStep>& steps_;
  std::vector<KeySurfaceLine>& surfaces_;
  double turn_;
  int32_t dt_;
  bool transgressive_ = false;
  bool afterFall_ = false;
  int extreme_ = 0;    // most seaward (regressive) or landward (transgressive) time line
  int lastFall_ = -1;  // the last time line built while the sea fell
};

}  // namespace

void ClassifyTrajectory(const double* seaLevel, const double* shoreline, int rows, double dx,
                        int32_t dt, std::vector<TrajectoryStep>& steps,
                        std::vector<KeySurfaceLine>& surfaces) {
  // Old rows are overwritten as well as resized: row 0 must read TractNone, since Fall looks at
  // the tract of the row before.
  steps.assign(rows > 0 ? static_cast<size_t>(rows) : 0, TrajectoryStep{});
  surfaces.clear();
  TractTracker tracker(steps, surfaces, dx, dt);
  for (int j = 0; j < rows; ++j) {
    TrajectoryStep& s = steps[static_cast<size_t>(j)];
    s.time = j * dt;
    s.seaLevel = seaLevel[j];
    s.position = shoreline[j];
    s.elevation = seaLevel[j];
    if (j == 0) continue;
    const TrajectoryStep& before = steps[static_cast<size_t>(j - 1)];
    s.move = s.position - before.position;
    s.rise = s.elevation - before.elevation;
    s.trajectory = ClassOf(s.move, s.rise, dx);
    tracker.Step(j);
  }
  // Surfaces on the same time line keep the order in which they were added.
  std::stable_sort(surfaces.begin(), surfaces.end(),
                   [](const KeySurfaceLine& a, const KeySurfaceLine& b) { return a.frame < b.frame; });
}

int TrajectoryOfRun(std::vector<TrajectoryStep>& steps, std::vector<KeySurfaceLine>& surfaces) {
  const StepRecord& r = gStepRecord;
  if (!gArraysAllocated || r.seaLevel.empty() || gParams.nframes < 1) {
    steps.clear();
    surfaces.clear();
    return 0;
  }
  // The starting state is a time line too, hence the 1. With 40 steps and nframes = 101, rows 0 to
  // 40 are classified and rows 41 to 100 get just their time.
  int built = r.steps + 1;
  if (built > gParams.nframes) built = gParams.nframes;
  ClassifyTrajectory(r.seaLevel.data(), r.shoreline.data(), built, gParams.dx, gParams.dt, steps, surfaces);
  steps.resize(static_cast<size_t>(gParams.nframes), TrajectoryStep{});
  for (int j = built; j < gParams.nframes; ++j) steps[static_cast<size_t>(j)].time = j * gParams.dt;
  return 1;
}

const char* TrajectoryClassName(TrajectoryClass c) {
  switch (c) {
    case TrajectoryTransgressive: return "transgressive";
    case TrajectoryNormalRegressive: return "normal regressive";
    case TrajectoryForcedRegressive: return "forced regressive";
    case TrajectoryStationary: return "stationary";
    default: return "none";
  }
}

const char* TractName(SystemsTract t) {
  switch (t) {
    case TractHighstand: return "highstand";
    case TractFallingStage: return "falling stage";
    case TractLowstand: return "lowstand";
    case TractTransgressive: return "transgressive";
    default: return "none";
  }
}

const char* TractAbbreviation(SystemsTract t) {
  switch (t) {
    case TractHighstand: return "HST";
    case TractFallingStage: return "FSST";
    case TractLowstand: return "LST";
    case TractTransgressive: return "TST";
    default: return "-";
  }
}

// There is no "none" here: a value outside the two cases reads as the basal surface.
const char* KeySurfaceName(KeySurface s) {
  switch (s) {
    case SurfaceMaximumFlooding: return "maximum flooding surface";
    case SurfaceMaximumRegressive: return "maximum regressive surface";
    default: return "basal surface of forced regression";
  }
}

const char* KeySurfaceAbbreviation(KeySurface s) {
  switch (s) {
    case SurfaceMaximumFlooding: return "MFS";
    case SurfaceMaximumRegressive: return "MRS";
    default: return "BSFR";
  }
}
