#include "model/steprecord.h"

#include <new>
#include <utility>
#include <vector>

#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

StepRecord gStepRecord;

int AllocateStepRecord(int rows) {
  // The erosion list keeps its room from the last run: a run of the same
  // size needs about as much again, and growing it step by step from
  // nothing copies it a dozen times.
  std::vector<double> erosion = std::move(gStepRecord.erosion);
  erosion.clear();
  FreeStepRecord();
  StepRecord& r = gStepRecord;
  r.erosion = std::move(erosion);
  const size_t count = rows > 0 ? static_cast<size_t>(rows) : 1;
  try {
    for (auto* v : {&r.seaLevel, &r.shoreline, &r.supply}) v->assign(count, 0.0);
    for (auto* v : {&r.shoreNode, &r.wavebaseNode, &r.erosionFirst}) v->assign(count, 0);
    r.erosionStart.assign(count + 1, 0);
  } catch (const std::bad_alloc&) {
    FreeStepRecord();
    ReportOutOfMemory("gStepRecord");
    return 0;
  }
  return 1;
}

void FreeStepRecord() { gStepRecord = StepRecord{}; }

double ShorelinePosition(const double* z, int nx, double dx, double level) {
  return ShorelinePositionFrom(z, nx, nx, dx, level);
}

double ShorelinePositionFrom(const double* z, int from, int nx, double dx, double level) {
  int n = SkipBelow(z, from, 0, level);
  while (n >= 0 && z[n] < level) --n;
  if (n < 0) return 0.0;
  if (n >= nx) return nx * dx;
  // z[n] >= level > z[n + 1]: the crossing lies in [n, n + 1).
  return (n + (z[n] - level) / (z[n] - z[n + 1])) * dx;
}

void RecordTimeZero(double level) {
  StepRecord& r = gStepRecord;
  if (r.seaLevel.empty() || !gTopo) return;
  r.seaLevel[0] = level;
  r.shoreline[0] = ShorelinePosition(gTopo, gParams.nx, gParams.dx, level);
  r.erosion.clear();
  r.steps = 0;
}

// Erosion acts only from the shoreline S to the node before the wave base W
// (the erosion factor is 0 elsewhere); there the step cut dt times the rate
// it kept (0 where the depth stayed below the 1e-5 m threshold).
void RecordStep(int16_t j) {
  StepRecord& r = gStepRecord;
  if (j < 1 || j > r.steps + 1 || static_cast<size_t>(j) >= r.seaLevel.size() || !gTopo) return;
  const size_t ju = static_cast<size_t>(j);
  r.seaLevel[ju] = gSeaLevel;
  // The step's seaward pass has seen which of its nodes lie below sea level.
  const int from = SeawardBelowFrom(j, gSeaLevel);
  r.shoreline[ju] = ShorelinePositionFrom(gTopo, from, gParams.nx, gParams.dx, gSeaLevel);
  r.supply[ju] = gSupply;
  r.shoreNode[ju] = gShoreNode;
  r.wavebaseNode[ju] = gWavebaseNode;
  const double dt = gParams.dt;
  const int first = gShoreNode;
  int last = gWavebaseNode - 1;
  while (last >= first && gSedDetachAll[last] == 0) --last;
  r.erosionFirst[ju] = static_cast<int16_t>(first);
  r.erosion.resize(r.erosionStart[ju]);
  for (int n = first; n <= last; ++n) r.erosion.push_back(dt * gSedDetachAll[n]);
  r.erosionStart[ju + 1] = r.erosion.size();
  r.steps = j;
}

double StepErosion(int j, int n) {
  const StepRecord& r = gStepRecord;
  if (j < 1 || j > r.steps) return 0;
  const size_t ju = static_cast<size_t>(j);
  const int first = r.erosionFirst[ju];
  const size_t count = r.erosionStart[ju + 1] - r.erosionStart[ju];
  if (n < first || static_cast<size_t>(n - first) >= count) return 0;
  return r.erosion[r.erosionStart[ju] + static_cast<size_t>(n - first)];
}
