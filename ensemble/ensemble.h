// tarnek-ensemble: many runs of the model over a plan of varied parameters,
// on this machine's cores or on the ranks of an MPI job.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

struct EnsembleOptions {
  const char* planFile = nullptr;
  std::string outDir;  // --out DIR; default: the plan's name + "-ensemble" here
  int resume = 0;      // --resume: run only the members members.csv lacks
  int jobs = 0;        // --jobs N; 0: every core
  int quiet = 0;       // --quiet: no progress
};

// Parses argv. 1 on success; 0 with a message on stderr for a usage error;
// 2 for --help.
int ParseEnsembleOptions(int argc, char** argv, EnsembleOptions& options);
const char* EnsembleUsage();

// The whole program after the options: exit status 0 when every member was
// run (refused and failed members included), 1 when the plan or an output
// failed, 128 + signal when interrupted.
int RunEnsemble(const EnsembleOptions& options, int* argc, char*** argv);

// Test hook: called in the coordinator before member is sent to the local
// slot whose supervisor is given (to end the slot just then, say); nullptr
// for none.
void SetAssignmentTestHook(void (*hook)(pid_t supervisor, int64_t member));

// The program's main.
int EnsembleMain(int argc, char** argv);
