// The batch tool's file options end to end: a parameter file it saved loads
// back, runs, and writes the same wells, deck and parameter file again.
#include <gtest/gtest.h>

#include <string>

#include "batch/batch.h"
#include "tests/params/testfiles.h"
#include "tests/support/recorder.h"

namespace {

// Drives RunBatch with its file options and compares the files that come out. The tests hand
// RunBatch a BatchOptions with quiet set to 1, and a MessageBoxRecorder made before the run
// collects the boxes it raises. The return value is 0 for success and 1 for failure.
testfiles::FolderCleanup gCleanup;

BatchOptions Quiet() {
  BatchOptions options;
  options.quiet = 1;
  return options;
}

TEST(BatchFiles, ASavedParameterFileLoadsRunsAndSavesBackUnchanged) {
  MessageBoxRecorder boxes;
  // The paths live in named strings because a c_str() pointer is valid no longer than its string,
  // and the runs below still use them.
  std::string saved = testfiles::PathOf("saved.tpf"), back = testfiles::PathOf("back.tpf");
  std::string wells[2] = {testfiles::PathOf("w0.twf"), testfiles::PathOf("w1.twf")};
  std::string decks[2] = {testfiles::PathOf("d0.dat"), testfiles::PathOf("d1.dat")};

  BatchOptions first = Quiet();
  first.saveParamsFile = saved.c_str();
  first.wellsFile = wells[0].c_str();
  first.imexFile = decks[0].c_str();
  ASSERT_EQ(RunBatch(first), 0);

  BatchOptions second = Quiet();
  second.paramsFile = saved.c_str();
  second.saveParamsFile = back.c_str();
  second.wellsFile = wells[1].c_str();
  second.imexFile = decks[1].c_str();
  ASSERT_EQ(RunBatch(second), 0);
  EXPECT_TRUE(boxes.boxes().empty());

  EXPECT_EQ(testfiles::Read(back), testfiles::Read(saved));
  EXPECT_EQ(testfiles::Read(wells[1]), testfiles::Read(wells[0]));
  EXPECT_EQ(testfiles::Read(decks[1]), testfiles::Read(decks[0]));
  // Two equally wrong decks would pass the comparison above, so one line of real content is pinned
  // as well.
  EXPECT_NE(testfiles::Read(decks[0]).find("*GRID *CORNER 14 1 400\n"), std::string::npos);
}

TEST(BatchFiles, ALoadErrorShowsItsTextAndFails) {
  MessageBoxRecorder boxes;
  std::string path = testfiles::Write("bad.tpf", "# only a comment\n");
  BatchOptions options = Quiet();
  options.paramsFile = path.c_str();
  EXPECT_EQ(RunBatch(options), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  // The offending line keeps its own line end, hence the blank line before the last sentence.
  EXPECT_EQ(boxes.boxes()[0].text,
            "Error in linenr 1\nUnexpected end of file\nOffending line:# only a comment\n\n"
            "Loading aborted.\n");
}

TEST(BatchFiles, AFullDiskFailsTheRun) {
  // On Linux this device opens normally and fails the writing with "no space left".
  if (!testfiles::Exists("/dev/full")) GTEST_SKIP() << "/dev/full is absent";
  MessageBoxRecorder boxes;
  BatchOptions options = Quiet();
  options.wellsFile = "/dev/full";
  EXPECT_EQ(RunBatch(options), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
}

}  // namespace
