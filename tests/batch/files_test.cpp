// The batch tool's file options end to end: a parameter file it saved loads
// back, runs, and writes the same wells, deck and parameter file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "batch/batch.h"
#include "tests/params/testfiles.h"
#include "tests/support/recorder.h"

namespace {

testfiles::FolderCleanup gCleanup;

BatchOptions Quiet() {
  BatchOptions options;
  options.quiet = 1;
  return options;
}

// The text of the parameter file the batch tool saves as `name` at the
// start-up defaults ("" when it failed).
std::string SavedDefaults(const char* name) {
  const std::string path = testfiles::PathOf(name);
  BatchOptions save = Quiet();
  save.saveParamsFile = path.c_str();
  if (RunBatch(save) != 0) return "";
  return testfiles::Read(path);
}

// Replaces the first `from` in text with `to`; false when text has none.
bool Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

TEST(BatchFiles, ASavedParameterFileLoadsRunsAndSavesBackUnchanged) {
  MessageBoxRecorder boxes;
  const std::string params[2] = {testfiles::PathOf("saved.tpf"), testfiles::PathOf("back.tpf")};
  const std::string wells[2] = {testfiles::PathOf("w0.twf"), testfiles::PathOf("w1.twf")};
  const std::string decks[2] = {testfiles::PathOf("d0.dat"), testfiles::PathOf("d1.dat")};
  // Two rounds, each saving its parameters, wells and deck: the start-up
  // defaults, then the parameter file the first round saved.
  for (int round = 0; round < 2; ++round) {
    BatchOptions options = Quiet();
    if (round == 1) options.paramsFile = params[0].c_str();
    options.saveParamsFile = params[round].c_str();
    options.wellsFile = wells[round].c_str();
    options.imexFile = decks[round].c_str();
    ASSERT_EQ(RunBatch(options), 0) << "round " << round;
  }
  EXPECT_TRUE(boxes.boxes().empty());

  EXPECT_EQ(testfiles::Read(params[1]), testfiles::Read(params[0]));
  EXPECT_EQ(testfiles::Read(wells[1]), testfiles::Read(wells[0]));
  EXPECT_EQ(testfiles::Read(decks[1]), testfiles::Read(decks[0]));
  EXPECT_NE(testfiles::Read(decks[0]).find("*GRID *CORNER 14 1 400\n"), std::string::npos);
}

// Well positions are checked against the grid the parameter file itself
// gives: a file saved from a larger grid, its wells beyond the start-up grid
// of 100 nodes, loads and saves back unchanged; a position beyond the file's
// own grid is refused with the load's error box shown once, and the refused
// run saves nothing.
TEST(BatchFiles, WellPositionsAreCheckedAgainstTheFilesGrid) {
  struct Case {
    const char* name;
    const char* nodes;  // the grid line's new value, or null to keep 100
    const char* wells;
    int result;
    const char* box;  // part of the one box's text, or null for none
  };
  const Case cases[] = {
      {"large", "160", "120 130 140", 0, nullptr},
      {"outside", nullptr, "50 56 100", 1, "out of range x well"},
  };
  const std::string saved = SavedDefaults("defaults.tpf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRecorder boxes;
    std::string text = saved;
    if (c.nodes) {
      ASSERT_TRUE(Replace(text, "# Number of grid points\n100\n",
                          std::string("# Number of grid points\n") + c.nodes + "\n"));
    }
    ASSERT_TRUE(Replace(text, "\n50 56 63\n", std::string("\n") + c.wells + "\n"));
    const std::string path = testfiles::Write(std::string(c.name) + ".tpf", text);
    const std::string back = testfiles::PathOf(std::string(c.name) + "-back.tpf");

    BatchOptions load = Quiet();
    load.paramsFile = path.c_str();
    load.saveParamsFile = back.c_str();
    ASSERT_EQ(RunBatch(load), c.result);
    if (c.box) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_NE(boxes.boxes()[0].text.find(c.box), std::string::npos) << boxes.boxes()[0].text;
      EXPECT_FALSE(testfiles::Exists(back)) << "a refused load saved its parameters";
    } else {
      EXPECT_TRUE(boxes.boxes().empty());
      EXPECT_EQ(testfiles::Read(back), text);
    }
  }
}

TEST(BatchFiles, ALoadErrorShowsItsTextAndFails) {
  MessageBoxRecorder boxes;
  std::string path = testfiles::Write("bad.tpf", "# only a comment\n");
  BatchOptions options = Quiet();
  options.paramsFile = path.c_str();
  EXPECT_EQ(RunBatch(options), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text,
            "Error in linenr 1\nUnexpected end of file\nOffending line:# only a comment\n\n"
            "Loading aborted.\n");
}

TEST(BatchFiles, AFullDiskFailsTheRun) {
  if (!testfiles::Exists("/dev/full")) GTEST_SKIP() << "/dev/full is absent";
  MessageBoxRecorder boxes;
  BatchOptions options = Quiet();
  options.wellsFile = "/dev/full";
  EXPECT_EQ(RunBatch(options), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
}

}  // namespace

namespace {

// --sea-level and --supply: a curve that covers the run changes the section
// (the cells table differs from the sine run's); one that ends early, or a
// bad file, fails the run with one box and writes nothing.
TEST(BatchFiles, CurveOptionsSetTheForcingsAndRefuseBadCurves) {
  MessageBoxRecorder boxes;
  const std::string sea = testfiles::Write("rise.csv", "time,sea level\n0,-4\n2000000,4\n");
  const std::string supply = testfiles::Write("pulse.csv", "0 0.02\n900000 0.02\n1000000 0.06\n"
                                                           "1100000 0.02\n2000000 0.02\n");
  const std::string shortCurve = testfiles::Write("short.csv", "0 0\n1000000 1\n");
  const std::string cells[3] = {testfiles::PathOf("c-sine.csv"), testfiles::PathOf("c-curve.csv"),
                                testfiles::PathOf("c-refused.csv")};
  BatchOptions sine = Quiet();
  sine.cellsFile = cells[0].c_str();
  ASSERT_EQ(RunBatch(sine), 0);
  BatchOptions curves = Quiet();
  curves.seaLevelFile = sea.c_str();
  curves.supplyFile = supply.c_str();
  curves.cellsFile = cells[1].c_str();
  ASSERT_EQ(RunBatch(curves), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_NE(testfiles::Read(cells[1]), testfiles::Read(cells[0]));

  BatchOptions refused = Quiet();
  refused.seaLevelFile = shortCurve.c_str();
  refused.cellsFile = cells[2].c_str();
  EXPECT_EQ(RunBatch(refused), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("does not cover the whole run"), std::string::npos);
  EXPECT_FALSE(testfiles::Exists(cells[2]));

  boxes.clear();
  refused.seaLevelFile = nullptr;
  refused.supplyFile = sea.c_str();  // negative supply values
  EXPECT_EQ(RunBatch(refused), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("line 2: a sediment supply cannot be negative"),
            std::string::npos);
  EXPECT_FALSE(testfiles::Exists(cells[2]));
}

}  // namespace

namespace {

// A parameter file saved with a curve names it; loaded with --params the
// curve is used, and --sea-level overrides it.
TEST(BatchFiles, ACurveNamedInAParameterFileIsUsedUnlessAnOptionOverridesIt) {
  MessageBoxRecorder boxes;
  const std::string rise = testfiles::Write("named-rise.csv", "0,-4\n2000000,4\n");
  const std::string fall = testfiles::Write("named-fall.csv", "0,4\n2000000,-4\n");
  const std::string tpf = testfiles::PathOf("named.tpf");
  const std::string cells[3] = {testfiles::PathOf("n-option.csv"), testfiles::PathOf("n-file.csv"),
                                testfiles::PathOf("n-override.csv")};
  BatchOptions first = Quiet();
  first.seaLevelFile = rise.c_str();
  first.saveParamsFile = tpf.c_str();
  first.cellsFile = cells[0].c_str();
  ASSERT_EQ(RunBatch(first), 0);
  EXPECT_NE(testfiles::Read(tpf).find("\nsea-level curve: named-rise.csv\n"), std::string::npos);

  BatchOptions second = Quiet();
  second.paramsFile = tpf.c_str();
  second.cellsFile = cells[1].c_str();
  ASSERT_EQ(RunBatch(second), 0);
  EXPECT_EQ(testfiles::Read(cells[1]), testfiles::Read(cells[0]));

  BatchOptions third = Quiet();
  third.paramsFile = tpf.c_str();
  third.seaLevelFile = fall.c_str();
  third.cellsFile = cells[2].c_str();
  ASSERT_EQ(RunBatch(third), 0);
  EXPECT_NE(testfiles::Read(cells[2]), testfiles::Read(cells[0]));
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace

namespace {

// Every curve under examples/ says what it is in its first line and runs
// with the default grid without refusal (a name with "supply" is a supply
// curve, every other a sea-level curve).
TEST(BatchFiles, TheExampleCurvesRunWithTheDefaultGrid) {
  const char* source = std::getenv("TARNEK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  int curves = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(source) + "/examples")) {
    if (entry.path().extension() != ".csv") continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    EXPECT_EQ(testfiles::Read(path).rfind("# ", 0), 0u);
    MessageBoxRecorder boxes;
    BatchOptions options = Quiet();
    if (entry.path().filename().string().find("supply") != std::string::npos)
      options.supplyFile = path.c_str();
    else
      options.seaLevelFile = path.c_str();
    EXPECT_EQ(RunBatch(options), 0);
    EXPECT_TRUE(boxes.boxes().empty());
    ++curves;
  }
  EXPECT_GE(curves, 3);
}

}  // namespace
