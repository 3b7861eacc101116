// The batch tool's command line: usage errors are caught before the run,
// and a refused parameter set is reported once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdir.h"

namespace {

// Takes the arguments by value because argv needs writable strings. The program name is inserted
// before the pointers are collected, since inserting moves the strings. They live only until the
// return, so callers should rely on the result and not on text that options may point to.
int Parse(std::vector<std::string> args, BatchOptions& options) {
  args.insert(args.begin(), "tarnek-batch");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), options);
}

// The result is 1 for accepted arguments, 0 for a usage error and 2 for a help request. The args
// must not be empty, as the trace message reads the first one.
struct Case {
  std::vector<std::string> args;
  int result;
};

TEST(BatchOptions, UsageErrorsAreFoundBeforeTheRun) {
  const Case cases[] = {
      {{"--picture", "section.png"}, 1},
      {{"--picture", "dir.v2/Section.TIF"}, 1},
      {{"--picture", "a b/ü.svg"}, 1},
      {{"--picture", "section.xyz"}, 0},
      {{"--picture", "section"}, 0},
      {{"--picture", "dir.png/section"}, 0},
      {{"--picture"}, 0},
      {{"--size", "0x0"}, 0},
      {{"--size", "100000x100000"}, 0},
      {{"--size", "800x"}, 0},
      {{"--size", "800x600"}, 1},
      {{"--property", "bogus"}, 0},
      {{"--layout", "Wheeler"}, 0},
      {{"--grid", ""}, 0},
      {{"--sea-level", "curve.csv"}, 1},
      {{"--supply", "pulse.csv"}, 1},
      {{"--sea-level"}, 0},
      {{"--help"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // Fresh options for each case keep one case's settings out of the next.
    BatchOptions options;
    EXPECT_EQ(Parse(c.args, options), c.result);
  }
}

TEST(BatchOptions, ARefusedParameterFileIsReportedOnce) {
  std::string path = ScratchPath("tarnek_batch_nx1.tpf");
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("1\n50\n20\n0.5\n2000000\n5000\n0 0 0\n10\n500000\n0\n5\n1000000\n0\n0\n0.02\n0\n-1\n"
             "0.345\n",
             file);
  // Closing flushes the text to disk before RunBatch opens the same path.
  std::fclose(file);
  MessageBoxRecorder boxes;
  BatchOptions options;
  options.quiet = 1;
  options.paramsFile = path.c_str();
  EXPECT_EQ(RunBatch(options), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");
  EXPECT_NE(boxes.boxes()[0].text.find("nx"), std::string::npos);
  std::remove(path.c_str());
}

}  // namespace
