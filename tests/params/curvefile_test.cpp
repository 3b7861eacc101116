// Curve files and the forcing curves in the model: the reader's table of
// good and bad files, interpolation, the coverage and wave-base checks
// before a run, and the sine's own values read from a file giving the very
// same section as the sine.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/curves.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "params/curvefile.h"
#include "properties/properties.h"
#include "tests/model/section_hash.h"
#include "tests/params/testfiles.h"
#include "tests/support/recorder.h"

namespace {

// Feeds curves to the model in two ways, through ReadCurveFile from files written here and through
// MakeCurve directly, and checks what the reader, the interpolation and the run make of them. A
// curve takes effect once it is assigned to gSeaLevelCurve or gSupplyCurve; an empty ForcingCurve
// gives the forcing back to the sine. These globals and gParams are shared by the tests, so the
// fixture sets defaults before and after a test. Whole runs are compared by the hash of their
// section.
testfiles::FolderCleanup gCleanup;

class Curves : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunHooks(RunHooks{});
    SetPropertyPass(ComputeColumnsProperties);
    SetStartupModelDefaults();
  }
  // A curve or a changed amplitude left in the globals would alter the next test's run.
  void TearDown() override { SetModelDefaults(); }
  MessageBoxRecorder boxes_;
};

// Skips the reader, so a test can set up points without a file. The fixed path is the one the
// expected box texts name.
ForcingCurve MakeCurve(std::vector<double> t, std::vector<double> v) {
  ForcingCurve curve;
  curve.time = std::move(t);
  curve.value = std::move(v);
  curve.path = "/data/curve.csv";
  return curve;
}

// ---- the reader --------------------------------------------------------------

TEST_F(Curves, ReadsColumnsSeparatedByCommasBlanksAndTabsWithHeaderAndComments) {
  // The second line is taken as a header because no point came before it. A comma with blanks
  // around it is one separator, and "2e3" reads as 2000.
  const std::string path = testfiles::Write(
      "good.csv",
      "# a glacial curve\n"
      "time,sea_level\n"
      "\n"
      "0, -1.5\n"
      "  1000\t2\r\n"
      "# a comment between points\n"
      "2e3   +3.25\n"
      "4000 , -0.125\n");
  ForcingCurve curve;
  ASSERT_EQ(ReadCurveFile(path.c_str(), SeaLevelCurve, &curve), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(curve.time, (std::vector<double>{0, 1000, 2000, 4000}));
  EXPECT_EQ(curve.value, (std::vector<double>{-1.5, 2, 3.25, -0.125}));
  EXPECT_EQ(curve.path, path);
}

// The content is a std::string and not a C string because two cases hold NUL bytes. The kind
// matters for the sign: a negative value is refused for a supply but is a normal sea level.
struct BadFile {
  const char* name;
  std::string content;
  CurveKind kind;
  const char* expected;  // the part of the message that says what and where
};

TEST_F(Curves, BadFilesAreRefusedWithFileLineAndReasonAndChangeNothing) {
  // Two characters past the limit, before the line end is counted.
  const std::string longLine = "0," + std::string(kCurveLineChars, '1') + "\n";
  const std::vector<BadFile> cases = {
      {"value.csv", "0 1\n1000 abc\n", SeaLevelCurve, "line 2: the value \"abc\" is not a number"},
      {"time.csv", "t v\n0 1\n1o00 2\n", SeaLevelCurve, "line 3: the time \"1o00\" is not a number"},
      {"nan.csv", "0 1\n1000 nan\n", SeaLevelCurve, "line 2: the time and the value must be finite"},
      {"inf.csv", "0 1\ninf 2\n", SeaLevelCurve, "line 2: the time and the value must be finite"},
      {"order.csv", "0 1\n# c\n1000 2\n1000 3\n", SeaLevelCurve,
       "line 4: the time 1000 does not follow the time 1000 of line 3 (times must increase)"},
      {"back.csv", "0 1\n1000 2\n500 3\n", SeaLevelCurve, "line 3: the time 500 does not follow"},
      {"one.csv", "# only\n0 1\n", SeaLevelCurve, "line 2: only one point; a curve needs at least two"},
      {"empty.csv", "", SeaLevelCurve, "the file holds no points"},
      {"header.csv", "time value\n# nothing\n", SeaLevelCurve, "the file holds no points"},
      {"comma.csv", "0 1\n1000,\n", SeaLevelCurve, "line 2: the value \"\" is not a number"},
      {"three.csv", "0 1\n1000 2 3\n", SeaLevelCurve,
       "line 2: expected two columns, time and value, found 3"},
      {"single.csv", "0 1\n1000\n", SeaLevelCurve, "line 2: expected two columns, time and value, found 1"},
      {"binary.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), SeaLevelCurve,
       "line 2: not a text file (byte 0x1a)"},
      {"nul.csv", std::string("0 1\n10\0 2\n", 9), SeaLevelCurve, "line 2: not a text file (byte 0x00)"},
      {"long.csv", "0 1\n" + longLine, SeaLevelCurve,
       "line 2: the line is longer than 4096 characters"},
      {"negative.csv", "0 0.01\n1000 -0.001\n", SupplyCurve,
       "line 2: a sediment supply cannot be negative"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testfiles::Write(c.name, c.content);
    // Filled beforehand, so that a reader that stores points before it has checked the whole file
    // is caught.
    ForcingCurve curve = MakeCurve({0, 1}, {7, 8});
    // One recorder serves the whole table; without the clear the count of 1 below would fail from
    // the second case on.
    boxes_.clear();
    EXPECT_EQ(ReadCurveFile(path.c_str(), c.kind, &curve), 0);
    // Must stop the test on a mismatch, since the next line indexes the first box.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const RecordedBox& box = boxes_.boxes()[0];
    EXPECT_EQ(box.caption, "WARNING");
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(CurveKindName(c.kind)), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.expected), std::string::npos) << box.text;
    EXPECT_EQ(curve.time, (std::vector<double>{0, 1}));  // unchanged
    EXPECT_EQ(curve.path, "/data/curve.csv");
  }
}

TEST_F(Curves, MissingFileAndFolderAreRefused) {
  ForcingCurve curve;
  const std::string missing = testfiles::PathOf("no-such-curve.csv");
  EXPECT_EQ(ReadCurveFile(missing.c_str(), SeaLevelCurve, &curve), 0);
  // A folder can be opened for reading on Linux, so it needs a message of its own apart from the
  // missing file's.
  EXPECT_EQ(ReadCurveFile(testfiles::Folder().c_str(), SupplyCurve, &curve), 0);
  ASSERT_EQ(boxes_.boxes().size(), 2u);
  EXPECT_NE(boxes_.boxes()[0].text.find(missing + "\nNo such file or directory"), std::string::npos)
      << boxes_.boxes()[0].text;
  EXPECT_NE(boxes_.boxes()[1].text.find("a folder, not a file"), std::string::npos);
  EXPECT_FALSE(CurveInForce(curve));
}

// ---- interpolation and the run checks ----------------------------------------

TEST_F(Curves, InterpolatesLinearlyAndGivesPointsExactly) {
  // At a point the stored value must come back exactly, which the bit-for-bit run below depends
  // on. Between points, 500 lies halfway from -2 to 0.1 and gives -0.95; 2500 lies three quarters
  // from 0.1 to 4.1 and gives 3.1.
  const ForcingCurve curve = MakeCurve({0, 1000, 3000}, {-2, 0.1, 4.1});
  EXPECT_EQ(CurveValueAt(curve, 0), -2);
  EXPECT_EQ(CurveValueAt(curve, 1000), 0.1);
  EXPECT_EQ(CurveValueAt(curve, 3000), 4.1);
  EXPECT_DOUBLE_EQ(CurveValueAt(curve, 500), -0.95);
  EXPECT_DOUBLE_EQ(CurveValueAt(curve, 2500), 3.1);
  EXPECT_EQ(CurveValueAt(curve, -10), -2);   // outside: the end values
  EXPECT_EQ(CurveValueAt(curve, 5000), 4.1);
  // The point of -2 at time 0 is outside the interval, so the lowest value is the interpolated one
  // at its start.
  EXPECT_DOUBLE_EQ(CurveLowestBetween(curve, 500, 3000), -0.95);
  EXPECT_EQ(CurveLowestBetween(curve, 0, 3000), -2);
  // Here the lowest value is an inner point: the interval's ends give 5 and 1, the point at 10
  // gives -3.
  EXPECT_DOUBLE_EQ(CurveLowestBetween(MakeCurve({0, 10, 20}, {5, -3, 5}), 0, 15), -3);
}

TEST_F(Curves, ARunIsRefusedWhenACurveDoesNotCoverIt) {
  ASSERT_EQ(PrepareRun(), 1);
  gSeaLevelCurve = MakeCurve({0, 1500000}, {0, 1});
  EXPECT_EQ(WaveBaseTest(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Error");
  EXPECT_EQ(boxes_.boxes()[0].text,
            "The sea-level curve does not cover the whole run:\n/data/curve.csv\n"
            "The curve runs from 0 to 1500000; the run from 0 to 2000000.\n"
            "Nothing is extrapolated: extend the curve or shorten the run.");
  boxes_.clear();
  // Ending exactly at the run's end counts as covered, so the one box that follows is about the
  // supply curve.
  gSeaLevelCurve = MakeCurve({0, 2000000}, {0, 1});
  gSupplyCurve = MakeCurve({100, 3000000}, {0.01, 0.02});  // starts after 0
  EXPECT_EQ(WaveBaseTest(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_NE(boxes_.boxes()[0].text.find("The sediment-supply curve does not cover"), std::string::npos);
  boxes_.clear();
  gSupplyCurve = MakeCurve({-100, 2000000}, {0.01, 0.02});
  EXPECT_EQ(WaveBaseTest(), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(Curves, WaveBaseTestUsesTheCurvesLowestSeaLevel) {
  ASSERT_EQ(PrepareRun(), 1);
  // The sine's -5 m passes; a curve dipping to -10 m between its ends (and
  // only there) fails as an amplitude of 10 does: 102 cells needed.
  gSeaLevelCurve = MakeCurve({0, 1000000, 2000000}, {0, -10, 0});
  EXPECT_DOUBLE_EQ(LowestSeaLevelOfRun(), -10);
  EXPECT_EQ(WaveBaseTest(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text,
            "Wavebase outside simulation grid!\nPlease adjust simulation parameters.\n"
            "You''l need at least 102 gridcells.\n"
            "The sea-level curve falls to -10.00 m:\n/data/curve.csv");
  // The lowest point outside the run does not count.
  boxes_.clear();
  gSeaLevelCurve = MakeCurve({0, 2000000, 3000000}, {-4, -4, -30});
  EXPECT_EQ(WaveBaseTest(), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  // A curve in force makes the sine's values irrelevant: a period of 0 no
  // longer refuses the run.
  gParams.wavelength_sl = 0;
  EXPECT_EQ(CheckModelParameters(), 1);
  // Taking the curve away makes the period of 0 count again, which shows that the curve was what
  // let the check pass.
  gSeaLevelCurve = ForcingCurve{};
  EXPECT_EQ(CheckModelParameters(), 0);
}

// ---- the sine's values from a file -------------------------------------------

// Runs the prepared model and returns its section hash.
uint64_t RunHash() {
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(PrepareRun(), 1);
  EXPECT_EQ(WaveBaseTest(), 1);
  EXPECT_EQ(PrepareRun(), 1);
  SimulateRun();
  return SectionHash();
}

// The curve file of a forcing's values at t = 0, dt, .., end_of_tms, %.17g.
std::string WriteSineCurve(const char* name, double (*forcing)(double)) {
  std::string text = "# the sine's own values\ntime,value\n";
  char line[80];
  // The end time is included, otherwise the curve would stop short and the coverage check would
  // refuse the run. An end of 2000000 with a step of 5000 gives 401 points.
  for (int32_t t = 0; t <= gParams.end_of_tms; t += gParams.dt) {
    // Seventeen significant digits bring a double back unchanged. With a point at each time step
    // the run reads stored values and does not interpolate, so no rounding enters.
    std::snprintf(line, sizeof line, "%d,%.17g\n", t, forcing(t));
    text += line;
  }
  return testfiles::Write(name, text);
}

TEST_F(Curves, SineValuesFromAFileGiveTheSineRunBitForBit) {
  // An oscillating supply, so that the supply curve is no constant.
  gParams.amplitude_ss = 0.015;
  gParams.phase_ss = 0.3;
  const uint64_t sine = RunHash();
  // Both files are written before the amplitude and the minimum are changed below, so they hold
  // the values of the run just hashed.
  const std::string seaPath = WriteSineCurve("sine-sea.csv", SeaLevelAt);
  const std::string supplyPath = WriteSineCurve("sine-supply.csv", SupplyAt);

  ASSERT_EQ(ReadCurveFile(seaPath.c_str(), SeaLevelCurve, &gSeaLevelCurve), 1);
  // If the run still used the sine, this other amplitude would change the hash. The supply minimum
  // below serves the same purpose.
  gParams.amplitude_sl = 3;  // no longer used
  EXPECT_EQ(RunHash(), sine);
  ASSERT_EQ(ReadCurveFile(supplyPath.c_str(), SupplyCurve, &gSupplyCurve), 1);
  gParams.minimum_ss = 0.09;  // no longer used
  EXPECT_EQ(RunHash(), sine);
  gSeaLevelCurve = ForcingCurve{};
  // With the sea-level curve gone the sine counts again, so its amplitude must return to 5. The
  // supply minimum stays at 0.09, as its curve is still in force.
  gParams.amplitude_sl = 5;
  EXPECT_EQ(RunHash(), sine);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(Curves, ACurveChangesTheRunAndTheDefaultsStayGolden) {
  gSeaLevelCurve = MakeCurve({0, 2000000}, {-3, 3});
  const uint64_t rising = RunHash();
  SetModelDefaults();  // back to both sines
  EXPECT_FALSE(CurveInForce(gSeaLevelCurve));
  const uint64_t sine = RunHash();
  // Without this, a run that ignored the curve would go unnoticed.
  EXPECT_NE(rising, sine);
  EXPECT_GOLDEN(sine, kGoldenDefaultRun);
}

}  // namespace
