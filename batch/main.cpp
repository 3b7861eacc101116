/*
 * Parses the command line and, unless help or a usage error ends it there, installs signal
 * handlers and runs the batch.
 */
#include <cstdio>

#include "batch/batch.h"

int main(int argc, char** argv) {
  BatchOptions options;
  int parsed = ParseBatchOptions(argc, argv, options);
  if (parsed == 2) {
    std::fputs(BatchUsage(), stdout);
    return 0;
  }
  if (parsed == 0) {
    std::fputs(BatchUsage(), stderr);
    return 2;
  }
  InstallBatchSignalHandlers();
  return RunBatch(options);
}
