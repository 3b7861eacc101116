// A child program run with an argument vector (never a shell line), its
// standard output and error read line by line as they come, and a cancel
// that ends and reaps it.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "flow/flowrun.h"

struct ChildOutcome {
  int started = 0;      // 0: the program could not be started (startError says why)
  int startError = 0;   // errno of the failed start
  int exitStatus = -1;  // exit code when it exited, -1 otherwise
  int signal = 0;       // the signal that ended it, 0 when it exited
  int cancelled = 0;    // ended because the cancel flag was set
  std::string tail;     // its last output lines, for a failure report
};

// Runs argv[0] (looked up on PATH when it has no slash) with the caller's
// environment plus extraEnvironment (NAME=VALUE, replacing a variable of the
// same name), standard input from /dev/null. Returns when the child has
// ended and been reaped; outcome.started is 0 when it never ran.
void RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
              FlowLineHandler onLine, void* context, const std::atomic<int>* cancel,
              ChildOutcome& outcome);
