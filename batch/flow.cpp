#include <unistd.h>

#include <cstdio>

#include "batch/batch.h"
#include "flow/flowrun.h"
#include "model/runcontrol.h"

namespace {

// flow's report steps as a progress line, on a terminal only.
void ShowFlowStep(const char* line, void*) {
  int step = 0, count = 0;
  if (!ParseFlowReportStep(line, &step, &count)) return;
  std::fprintf(stderr, "\rOPM Flow: report step %d of %d", step, count);
  std::fflush(stderr);
}

}  // namespace

int RunBatchFlow(const BatchOptions& options) {
  const bool progress = !options.quiet && isatty(fileno(stderr));
  FlowResult result;
  // A signal to the tool ends flow too (and reaps it) before the tool reports.
  int ok = RunFlowOnSectionWith(options.flowDir, &result, progress ? ShowFlowStep : nullptr,
                                nullptr, &gStopSignal);
  if (progress) std::fputc('\n', stderr);
  if (!ok) return 0;
  PrintFlowFigures(stderr, result);
  return 1;
}
