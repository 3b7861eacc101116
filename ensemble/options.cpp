/*
 * Turns the command line into an EnsembleOptions and starts the run with it. EnsembleMain calls
 * the parser, prints the usage text after a refusal or a request for help, and otherwise hands
 * over to RunEnsemble, whose result it returns. The parser stops at the first argument it cannot
 * accept and settles the default output folder last, once the plan's name is known.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ensemble/ensemble.h"

namespace {

int UsageError(const char* what, const char* value) {
  std::fprintf(stderr, "tarnek-ensemble: %s%s%s\n", what, value ? ": " : "", value ? value : "");
  return 0;
}

}  // namespace

const char* EnsembleUsage() {
  return "Usage: tarnek-ensemble PLAN.toml [--out DIR] [--resume] [--jobs N] [--quiet]\n"
         "Runs the barrier-coast model for every member of an ensemble plan and ranks\n"
         "the varied parameters by their influence on the metrics.\n"
         "\n"
         "  --out DIR   output folder (default: PLAN-ensemble in the current folder)\n"
         "  --resume    run only the members that DIR/members.csv lacks\n"
         "  --jobs N    worker processes on this machine (default: every core)\n"
         "  --quiet     no progress on the terminal\n"
         "  --help      this text\n"
         "\n"
         "Started by mpirun or srun it spreads the members over all ranks.\n"
         "Writes members.csv, sensitivity.csv, tornado.png/.svg and scatter.png/.svg.\n"
         "Exit status: 0 every member run, 1 the plan or an output failed, 2 usage\n"
         "error, 130/143 interrupted (run again with --resume).\n";
}

// Returns 1 to run, 0 after a reported usage error and 2 for help. --help wins over a missing plan
// file, but not over an error in an earlier argument.
int ParseEnsembleOptions(int argc, char** argv, EnsembleOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return 2;
    if (std::strcmp(arg, "--resume") == 0) {
      options.resume = 1;
    } else if (std::strcmp(arg, "--quiet") == 0) {
      options.quiet = 1;
    } else if (std::strcmp(arg, "--out") == 0 || std::strcmp(arg, "--jobs") == 0) {
      if (i + 1 >= argc) return UsageError("missing value after", arg);
      const char* value = argv[++i];
      // Only --out and --jobs reach this branch, so the third character tells them apart.
      if (arg[2] == 'o') {
        if (!*value) return UsageError("--out needs a folder", nullptr);
        options.outDir = value;
      } else {
        char* end = nullptr;
        const long jobs = std::strtol(value, &end, 10);
        // "8x" leaves end at the x and "" leaves it at the start, so both are refused; a number
        // too large for long comes back as LONG_MAX and fails the upper limit.
        if (end == value || *end || jobs < 1 || jobs > 4096)
          return UsageError("--jobs takes a number of workers, 1 to 4096", value);
        options.jobs = static_cast<int>(jobs);
      }
    } else if (arg[0] == '-' && arg[1] == '-') {
      return UsageError("unknown option", arg);
    } else if (options.planFile) {
      return UsageError("one plan file only; also given", arg);
    } else {
      options.planFile = arg;
    }
  }
  if (!options.planFile) return UsageError("no plan file given", nullptr);
  if (options.outDir.empty()) {
    // plans/coast.toml gives coast-ensemble, without the plan's folder. The test dot > 0 keeps a
    // name such as .toml from becoming empty.
    std::string name = options.planFile;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    options.outDir = name + "-ensemble";
  }
  return 1;
}

int EnsembleMain(int argc, char** argv) {
  EnsembleOptions options;
  const int parsed = ParseEnsembleOptions(argc, argv, options);
  if (parsed == 2) {
    std::fputs(EnsembleUsage(), stdout);
    return 0;
  }
  if (parsed == 0) {
    std::fputs(EnsembleUsage(), stderr);
    return 2;
  }
  return RunEnsemble(options, &argc, &argv);
}
