#include "model/stepdata.h"

#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

StepData gStepData;

void ClearStepData() {
  StepData& r = gStepData;
  const size_t rows = gParams.nframes > 0 ? static_cast<size_t>(gParams.nframes) : 1;
  r.steps = 0;
  for (auto* v : {&r.seaLevel, &r.supply}) {
    v->assign(1, 0.0);
    v->reserve(rows);
  }
  for (auto* v : {&r.shoreNode, &r.wavebaseNode, &r.erosionFirst}) {
    v->assign(1, 0);
    v->reserve(rows);
  }
  r.erosionStart.assign(2, 0);
  r.erosionStart.reserve(rows + 1);
  r.erosion.clear();
}

// Erosion acts only from the shoreline S to the node before the wave base W
// (the erosion factor is 0 elsewhere); there the step cut dt times the rate
// it kept (0 where the depth stayed below the 1e-5 m threshold).
void RecordStepData(int16_t j) {
  StepData& r = gStepData;
  if (j != r.steps + 1) return;
  r.seaLevel.push_back(gSeaLevel);
  r.supply.push_back(gSupply);
  r.shoreNode.push_back(gShoreNode);
  r.wavebaseNode.push_back(gWavebaseNode);
  const double dt = gParams.dt;
  const int first = gShoreNode;
  int last = gWavebaseNode - 1;
  while (last >= first && gSedDetachAll[last] == 0) --last;
  r.erosionFirst.push_back(static_cast<int16_t>(first));
  for (int n = first; n <= last; ++n) r.erosion.push_back(dt * gSedDetachAll[n]);
  r.erosionStart.push_back(r.erosion.size());
  r.steps = j;
}

double StepErosion(int j, int n) {
  const StepData& r = gStepData;
  if (j < 1 || j > r.steps) return 0;
  const size_t ju = static_cast<size_t>(j);
  const int first = r.erosionFirst[ju];
  const size_t count = r.erosionStart[ju + 1] - r.erosionStart[ju];
  if (n < first || static_cast<size_t>(n - first) >= count) return 0;
  return r.erosion[r.erosionStart[ju] + static_cast<size_t>(n - first)];
}
