#include "model/steprecord.h"

#include <cstdlib>

#include "model/parameters.h"
#include "model/state.h"
#include "model/timestep.h"

double* gStepSeaLevel = nullptr;
double* gStepShoreline = nullptr;
int16_t gStepsRecorded = 0;

namespace {
int gRecordRows = 0;
}

int AllocateStepRecord(int rows) {
  FreeStepRecord();
  const size_t count = rows > 0 ? static_cast<size_t>(rows) : 1;
  gStepSeaLevel = static_cast<double*>(std::calloc(count, sizeof(double)));
  if (!gStepSeaLevel) {
    ReportOutOfMemory("gStepSeaLevel");
    return 0;
  }
  gStepShoreline = static_cast<double*>(std::calloc(count, sizeof(double)));
  if (!gStepShoreline) {
    ReportOutOfMemory("gStepShoreline");
    return 0;
  }
  gRecordRows = static_cast<int>(count);
  gStepsRecorded = 0;
  return 1;
}

void FreeStepRecord() {
  std::free(gStepSeaLevel);
  std::free(gStepShoreline);
  gStepSeaLevel = nullptr;
  gStepShoreline = nullptr;
  gRecordRows = 0;
  gStepsRecorded = 0;
}

double ShorelinePosition(const double* z, int nx, double dx, double level) {
  int n = SkipBelow(z, nx, 0, level);
  while (n >= 0 && z[n] < level) --n;
  if (n < 0) return 0.0;
  if (n >= nx) return nx * dx;
  // z[n] >= level > z[n + 1]: the crossing lies in [n, n + 1).
  return (n + (z[n] - level) / (z[n] - z[n + 1])) * dx;
}

void RecordTimeStep(int16_t j, double level) {
  if (!gStepSeaLevel || j < 0 || j >= gRecordRows || !gTopo) return;
  gStepSeaLevel[j] = level;
  gStepShoreline[j] = ShorelinePosition(gTopo, gParams.nx, gParams.dx, level);
  gStepsRecorded = j;
}
