// Test and benchmark support: the ensemble program in this process (the
// coordinator here, its workers forked), quiet, on one machine.
// Header-only: the including target links the ensemble library.
#pragma once
#include <string>

#include "ensemble/ensemble.h"

// Runs plan into out with jobs workers (0: every core), resumed when resume
// is 1; the program's exit status.
inline int RunEnsembleInProcess(const std::string& plan, const std::string& out, int jobs, int resume = 0) {
  EnsembleOptions options;
  options.planFile = plan.c_str();
  options.outDir = out;
  options.jobs = jobs;
  options.resume = resume;
  options.quiet = 1;
  int argc = 0;
  char** argv = nullptr;
  return RunEnsemble(options, &argc, &argv);
}
