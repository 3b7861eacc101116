// Parameter files: the written text, the round trip, the load errors with
// their line numbers, partial loads and the range checks against the grid
// in force.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "params/curvefile.h"
#include "params/paramfile.h"
#include "tests/params/testfiles.h"
#include "tests/support/recorder.h"

namespace {

// Writes parameter files with WriteParameterFile, reads them and hand-made ones with
// ReadParameterFile, and compares text, stored values and message boxes. The reader stores into
// two places: grid, time and forcing values go to the working copy gEditParams, while wells,
// timeline interval and fault go straight to gParams. Well and fault positions are checked against
// gParams.nx, the grid in force, so a test has to set that before it loads. Curves named after the
// values go to gEditSeaLevelCurve and gEditSupplyCurve. All of these are globals, which the
// fixtures reset around a test.
testfiles::FolderCleanup gCleanup;

// The file the writer makes from the default parameters.
const char* const kDefaultFile =
    "# Parameter file for TARNEK, a coastal barrier simulation program\n"
    "# Program version: 3.84, program date: 31 Jan 2002\n"
    "########### Program control parameters ########################\n"
    "# Number of grid points\n"
    "100\n"
    "# grid point distance\n"
    "50\n"
    "# intial height topography\n"
    "20.000000\n"
    "# dy\n"
    "0.500000\n"
    "# End time of simulation\t\t\t(TARNEK time units)\n"
    "2000000\n"
    "# Time increment\t\t\t\t\t(TARNEK time units)\n"
    "5000\n"
    "# Positions of wells to output (1..nx)\n"
    "50 56 63\n"
    "# Draw timelines every n iterations (-1 = none)\n"
    "10\n"
    "########### sea level oscillation parameters ###################\n\n"
    "# Sea level oscillation period\t\t(TARNEK time units)\n"
    "500000.000000\n"
    "# Sea level oscillation phase\t\t(rad)\n"
    " 0.00\n"
    "# Sea level oscillation amplitude \t(m)\n"
    " 5.00\n"
    "############ sediment supply parameters ########################\n\n"
    "# Sediment supply oscillation period\n"
    "1000000.000000\n"
    "# Sediment supply oscillation phase\n"
    "0.000\n"
    "# Sediment supply oscillation amplitude\n"
    "0.0000\n"
    "# Sediment supply minimum\n"
    "0.0200\n"
    "###################### fault parameters ########################\n\n"
    "# Fault position (1..nx)\n"
    "5\n"
    "# Fault type (-1: left block moves, +1: right block moves)\n"
    "-1\n"
    "# Fault moving speed\t\t\t\t(m) per timestep\n"
    " 0.34\n"
    "# end of file\n";

// Eighteen value lines, one per line, in file order.
std::vector<std::string> DefaultValues() {
  // With no comments between them, the value at index i stands on line i + 1, which the expected
  // errors rely on. The three wells share the line at index 6. The last value is 0.345 and not the
  // 0.34 the writer puts out, so a test can tell this text from a written file.
  return {"100",     "50",      "20", "0.5", "2000000", "5000", "50 56 63", "10", "500000",
          "0",       "5",       "1000000", "0", "0", "0.02", "5", "-1", "0.345"};
}

// The end follows the last line too, so a text that should stop without a line end has to append
// its tail itself.
std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Builds the whole box text. The offending line is passed with its own line end, so "abc\n" leaves
// a blank line before the closing sentence, while an empty file or a last line without an end
// leaves none.
std::string LoadError(int line, const std::string& text, const std::string& offending) {
  return "Error in linenr " + std::to_string(line) + "\n" + text + "\nOffending line:" + offending +
         "\nLoading aborted.\n";
}

class ParamFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetModelDefaults();
    // Must follow the defaults, since it copies the model's values into the working copy that the
    // writer and reader use.
    gEditParams = EditableFromModel();
  }
  MessageBoxRecorder boxes;
};

TEST_F(ParamFileTest, DefaultsAreWrittenAsTheFixedText) {
  std::string path = testfiles::PathOf("defaults.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  // Compares the whole text, so widths count as well as digits: the amplitude is written with a
  // leading blank, as " 5.00".
  EXPECT_EQ(testfiles::Read(path), kDefaultFile);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ParamFileTest, FaultLinesCarryTheConstantsNotTheFaultInForce) {
  // Three values that differ from the written 5, -1 and 0.34; if the writer took the fault from
  // the model, the text would change.
  gParams.fault_position = 42;
  gParams.fault_type = 1;
  gParams.fault_movement = 9.0;
  std::string path = testfiles::PathOf("fault.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  EXPECT_EQ(testfiles::Read(path), kDefaultFile);
}

TEST_F(ParamFileTest, RoundTripKeepsValuesWithTheWrittenRoundings) {
  // The values are given by position, in the order the checks below name them. That is not the
  // file's order: dy comes before h0 here, and after it in the file.
  gEditParams = {123, 75, 3000000, 2500, 0.25, 17.5, 400000.1234567, 0.126, 3.456,
                 900000.25, 0.12345, 0.012345, 0.056789};
  gParams.wellpositions[0] = 3;
  gParams.wellpositions[1] = 7;
  // 99 is the largest well position that loads while the model's grid has 100 nodes. The working
  // copy's nx of 123 does not widen that range.
  gParams.wellpositions[2] = 99;
  gParams.timelineInterval = -1;
  std::string path = testfiles::PathOf("roundtrip.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);

  // Back to the defaults, so that what is found afterwards has to come from the file and not from
  // the assignments above.
  SetModelDefaults();
  gEditParams = EditableFromModel();
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(gEditParams.nx, 123);
  EXPECT_EQ(gEditParams.dx, 75);
  EXPECT_EQ(gEditParams.end_of_tms, 3000000);
  EXPECT_EQ(gEditParams.dt, 2500);
  EXPECT_DOUBLE_EQ(gEditParams.dy, 0.25);
  EXPECT_DOUBLE_EQ(gEditParams.h0, 17.5);
  // The file holds fewer digits than the working copy, so the rounded value comes back: .1234567
  // is written as .123457, and further down 0.126 as 0.13 and 0.056789 as 0.0568.
  EXPECT_DOUBLE_EQ(gEditParams.wavelength_sl, 400000.123457);  // six decimals
  EXPECT_DOUBLE_EQ(gEditParams.phase_sl, 0.13);                 // two
  EXPECT_DOUBLE_EQ(gEditParams.amplitude_sl, 3.46);             // two
  EXPECT_DOUBLE_EQ(gEditParams.wavelength_ss, 900000.25);
  EXPECT_DOUBLE_EQ(gEditParams.phase_ss, 0.123);       // three
  EXPECT_DOUBLE_EQ(gEditParams.amplitude_ss, 0.0123);  // four
  EXPECT_DOUBLE_EQ(gEditParams.minimum_ss, 0.0568);    // four
  EXPECT_EQ(gParams.wellpositions[0], 3);
  EXPECT_EQ(gParams.wellpositions[1], 7);
  EXPECT_EQ(gParams.wellpositions[2], 99);
  EXPECT_EQ(gParams.timelineInterval, -1);
  // The default fault position is 100, so 5 shows that the file's constant was loaded into the
  // model.
  EXPECT_EQ(gParams.fault_position, 5);
  EXPECT_EQ(gParams.fault_type, -1);
  EXPECT_DOUBLE_EQ(gParams.fault_movement, 0.34);
}

TEST_F(ParamFileTest, CommentsBlankLinesCrLfAndTrailingTextAreAccepted) {
  std::vector<std::string> values = DefaultValues();
  // Blanks before a number and text after it are both accepted on a value line.
  values[0] = "  77 nodes";
  std::string text = "# first\n\n#\n";
  // Puts a comment and an empty line with CR LF ends before each value, so the reader has to
  // recognise a line holding just CR LF as blank.
  for (const auto& value : values) text += "# a comment\r\n\r\n" + value + "\r\n";
  text += "this line is never read\n";
  std::string path = testfiles::Write("crlf.tpf", text);
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(gEditParams.nx, 77);
  // The eighteenth value, so the reader got through the whole list.
  EXPECT_DOUBLE_EQ(gParams.fault_movement, 0.345);
}

// Both numbers fit 32 bits and are therefore accepted, then lose their high bits on storing.
// Numbers beyond 32 bits are refused instead, as a later test shows.
TEST_F(ParamFileTest, SixteenBitSettingsKeepTheLowBits) {
  std::vector<std::string> values = DefaultValues();
  values[7] = "65547";  // timelineInterval: 65536 + 11
  values[16] = "65535";  // fault_type: -1
  std::string path = testfiles::Write("low16.tpf", Join(values));
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_EQ(gParams.timelineInterval, 11);
  EXPECT_EQ(gParams.fault_type, -1);
}

// The name is used for the file and as the test's suffix, so it must be unique and made of
// letters, digits or underscores. The box is the complete expected text, not a part of it.
struct LoadErrorCase {
  const char* name;
  std::string content;
  std::string box;
};

// Adds the table's parameter to the fixture above, so a case starts with fresh defaults and an
// empty recorder and no load can influence the next.
class ParamFileErrorTest : public ParamFileTest,
                           public ::testing::WithParamInterface<LoadErrorCase> {};

std::string WithValue(int index, const std::string& value) {
  std::vector<std::string> values = DefaultValues();
  values[static_cast<size_t>(index)] = value;
  return Join(values);
}

// nx in force is 100 (the defaults), whatever value 1 of the file says.
const LoadErrorCase kLoadErrors[] = {
    {"EmptyFile", "", LoadError(0, "Unexpected end of file", "")},
    {"OnlyComments", "# a\n\n# b\n", LoadError(3, "Unexpected end of file", "# b\n")},
    {"EndsAfterFiveValues", "100\n50\n20\n0.5\n2000000\n# more?\n\n",
     LoadError(7, "Unexpected end of file", "\n")},
    {"FirstValueAfterThreeComments", "# 1\n# 2\n# 3\nabc\n",
     LoadError(4, "Number of x nodes", "abc\n")},
    {"BlanksOnlyIsAValueLine", "   \n", LoadError(1, "Number of x nodes", "   \n")},
    {"NodeDistance", WithValue(1, "fifty"), LoadError(2, "x node distance", "fifty\n")},
    {"InitialHeight", WithValue(2, "x"), LoadError(3, "initial height topography", "x\n")},
    {"Relief", WithValue(3, "-"), LoadError(4, "dy", "-\n")},
    {"EndTime", WithValue(4, "end"), LoadError(5, "End time of simulation", "end\n")},
    {"TimeIncrement", WithValue(5, "."), LoadError(6, "Time increment", ".\n")},
    {"TwoWellsOnly", WithValue(6, "10 20"), LoadError(7, "Well positions", "10 20\n")},
    {"WellsOutOfOrder", WithValue(6, "10 5 20"),
     LoadError(7, "well position must be left,middle,right", "10 5 20\n")},
    {"MiddleBeyondRight", WithValue(6, "10 30 20"),
     LoadError(7, "well position must be left,middle,right", "10 30 20\n")},
    {"WellAtNx", WithValue(6, "10 20 100"), LoadError(7, "out of range x well", "10 20 100\n")},
    {"NegativeWell", WithValue(6, "-1 20 30"), LoadError(7, "out of range x well", "-1 20 30\n")},
    {"TimelineInterval", WithValue(7, "every"), LoadError(8, "draw timelines", "every\n")},
    {"SeaLevelPeriod", WithValue(8, "?"), LoadError(9, "Sea level oscillation period", "?\n")},
    {"SeaLevelPhase", WithValue(9, "?"), LoadError(10, "Sea level oscillation phase_sl", "?\n")},
    {"SeaLevelAmplitude", WithValue(10, "?"),
     LoadError(11, "Sea level oscillation amplitude", "?\n")},
    {"SupplyPeriod", WithValue(11, "?"),
     LoadError(12, "Sediment supply oscillation period", "?\n")},
    {"SupplyPhase", WithValue(12, "?"), LoadError(13, "Sediment supply oscillation phase", "?\n")},
    {"SupplyAmplitudeText", WithValue(13, "?"),
     LoadError(14, "Sediment supply oscillation amplitude", "?\n")},
    {"SupplyAmplitudeNegative", WithValue(13, "-0.001"),
     LoadError(14, "Sediment supply amplitude out of range (<0 or >0.1)", "-0.001\n")},
    {"SupplyAmplitudeAbove", WithValue(13, "0.1000001"),
     LoadError(14, "Sediment supply amplitude out of range (<0 or >0.1)", "0.1000001\n")},
    {"SupplyAmplitudeNan", WithValue(13, "nan"),
     LoadError(14, "Sediment supply amplitude out of range (<0 or >0.1)", "nan\n")},
    {"SupplyMinimumText", WithValue(14, "?"),
     LoadError(15, "Sediment supply minimum amount", "?\n")},
    {"SupplyMinimumNegative", WithValue(14, "-1"),
     LoadError(15, "Sediment supply minimum out of range (<0 or >0.1)", "-1\n")},
    {"SupplyMinimumAbove", WithValue(14, "0.2"),
     LoadError(15, "Sediment supply minimum out of range (<0 or >0.1)", "0.2\n")},
    {"FaultPositionText", WithValue(15, "?"), LoadError(16, "fault position", "?\n")},
    {"FaultPositionAtNx", WithValue(15, "100"),
     LoadError(16, "out of range fault position", "100\n")},
    {"FaultType", WithValue(16, "?"), LoadError(17, "fault type", "?\n")},
    {"FaultMovement", WithValue(17, "?"), LoadError(18, "fault movement", "?\n")},
    {"SeventeenValues", Join({"100", "50", "20", "0.5", "2000000", "5000", "50 56 63", "10",
                              "500000", "0", "5", "1000000", "0", "0", "0.02", "5", "-1"}),
     LoadError(17, "Unexpected end of file", "-1\n")},
    {"CrLfOffendingLineKeepsItsEnd", "#c\r\nbad\r\n", LoadError(2, "Number of x nodes", "bad\r\n")},
};

TEST_P(ParamFileErrorTest, ShowsTheBoxAndFails) {
  const LoadErrorCase& c = GetParam();
  std::string path = testfiles::Write(std::string(c.name) + ".tpf", c.content);
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  // Stops the case if there is no box, since the lines below index the first one.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, c.box);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes.boxes()[0].flags, MbOk | MbIconError);
}

// Names the cases after their table entry, as in
// Table/ParamFileErrorTest.ShowsTheBoxAndFails/EmptyFile, in place of a running number.
INSTANTIATE_TEST_SUITE_P(Table, ParamFileErrorTest, ::testing::ValuesIn(kLoadErrors),
                         [](const auto& p) { return std::string(p.param.name); });

// Every integer field at the edges of 32 bits: 2^31 - 1 fits a "%d" or
// "%ld" field (the 16-bit ones then keep its low 16 bits, -1); 2^31, 2^32
// and -2^31 - 1 do not fit and are refused with the field's label, never
// wrapped (4294967396 once ran as nx 100).
TEST_F(ParamFileTest, IntegersThatDoNotFitTheirFieldAreRefused) {
  struct Field {
    int index;       // value line, 0-based
    const char* label;
    const char* edge;  // what 2^31 - 1 gives: "" stored, else the check's refusal
  };
  // The largest 32-bit value is stored by most fields, but wells and the fault position have a
  // range of their own and refuse it there. Their refusal is then the range message and not the
  // field's label.
  const Field fields[] = {
      {0, "Number of x nodes", ""},          {1, "x node distance", ""},
      {4, "End time of simulation", ""},     {5, "Time increment", ""},
      {6, "Well positions", "out of range x well"},
      {7, "draw timelines", ""},             {15, "fault position", "out of range fault position"},
      {16, "fault type", ""},
  };
  // The second member tells whether the number fits 32 bits. The largest value fits and one more
  // does not; 4294967296 has 32 zero low bits and would turn into 0 if it were wrapped.
  const struct {
    const char* text;
    int fits;
  } values[] = {{"2147483647", 1}, {"2147483648", 0}, {"4294967296", 0}, {"-2147483649", 0}};
  for (const Field& f : fields) {
    // The well line carries three values: each position is tried in turn.
    for (int position = 0; position < (f.index == 6 ? 3 : 1); ++position) {
      for (const auto& v : values) {
        SCOPED_TRACE(std::string(f.label) + " " + std::to_string(position) + " = " + v.text);
        // An earlier pass may have stored its number, so each load starts from the defaults with
        // no boxes recorded.
        SetModelDefaults();
        gEditParams = EditableFromModel();
        boxes.clear();
        std::string value = v.text;
        if (f.index == 6) {
          std::string wells[3] = {"50", "56", "63"};
          // A huge left or middle well is also out of order, yet the range message is expected.
          // The reader therefore has to check the range before the order.
          wells[position] = v.text;
          value = wells[0] + " " + wells[1] + " " + wells[2];
        }
        std::string path = testfiles::Write("int.tpf", WithValue(f.index, value));
        const int read = ReadParameterFile(path.c_str());
        // An empty refusal means that the load must succeed. For "Time increment", 2147483647
        // gives the empty edge text and is stored; 2147483648 gives the label itself.
        const std::string refusal = v.fits ? f.edge : f.label;
        if (refusal.empty()) {
          EXPECT_EQ(read, 1);
          EXPECT_TRUE(boxes.boxes().empty());
          continue;
        }
        EXPECT_EQ(read, 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The file has no comments, so the line number is the index plus one. The whole line is
        // shown, with all three wells even if one is at fault.
        EXPECT_EQ(boxes.boxes()[0].text, LoadError(f.index + 1, refusal, value + "\n"));
      }
    }
  }
  // What fits is stored as read; a 16-bit field takes the low 16 bits.
  std::vector<std::string> values2 = DefaultValues();
  // The four values sit at the ends of the 32-bit range. In a 16-bit field 2147483647 leaves
  // 0xFFFF, which is -1, and -2147483648 leaves 0.
  values2[0] = "2147483647";
  values2[4] = "-2147483648";
  values2[7] = "2147483647";
  values2[16] = "-2147483648";
  SetModelDefaults();
  gEditParams = EditableFromModel();
  std::string path = testfiles::Write("int-fit.tpf", Join(values2));
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_EQ(gEditParams.nx, 2147483647);
  EXPECT_EQ(gEditParams.end_of_tms, INT32_MIN);
  EXPECT_EQ(gParams.timelineInterval, -1);
  EXPECT_EQ(gParams.fault_type, 0);
}

TEST_F(ParamFileTest, SeventeenValuesWithoutFinalLineEndNumberTheLastLine) {
  // The last line has no line end: it is still line 17 of the file.
  std::string text = Join({"100", "50", "20", "0.5", "2000000", "5000", "50 56 63", "10",
                           "500000", "0", "5", "1000000", "0", "0", "0.02", "5"}) + "# tail";
  std::string path = testfiles::Write("noeol.tpf", text);
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, LoadError(17, "Unexpected end of file", "# tail"));
}

TEST_F(ParamFileTest, BoundaryValuesAreAccepted) {
  // Equal well positions are in order. Positions run from 0 to nx - 1, which is 99 here, and for
  // the supply amplitude and minimum both 0 and 0.1 belong to the range.
  struct {
    int index;
    const char* value;
  } const accepted[] = {{6, "10 10 10"}, {6, "0 0 99"}, {13, "0"}, {13, "0.1"},
                        {14, "0"},       {14, "0.1"}, {15, "99"},  {15, "0"}};
  for (const auto& a : accepted) {
    SCOPED_TRACE(std::to_string(a.index) + ": " + a.value);
    SetModelDefaults();
    std::string path = testfiles::Write("accepted.tpf", WithValue(a.index, a.value));
    EXPECT_EQ(ReadParameterFile(path.c_str()), 1);
  }
  // Checked once after the loop, as no clear is needed when none of the loads may raise a box.
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ParamFileTest, LongLinesAreReadIn254CharacterPieces) {
  // Value 1 followed by 300 characters: the rest after 254 characters is
  // the next line and reads as value 2.
  std::vector<std::string> values = DefaultValues();
  // Three digits and 251 blanks fill the first piece of 254 exactly, so the second piece begins
  // with "77". One blank more or less would move the cut.
  std::string first = "100" + std::string(251, ' ') + "77 trailing";
  values.erase(values.begin() + 1);  // the rest of the long line stands in for value 2
  values[0] = first;
  std::string path = testfiles::Write("long.tpf", Join(values));
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_EQ(gEditParams.nx, 100);
  EXPECT_EQ(gEditParams.dx, 77);

  // A comment longer than 254 characters: its rest is a value line, and
  // the error names the second piece as line 2.
  std::string comment = "#" + std::string(253, 'c') + "oops\n";
  path = testfiles::Write("longcomment.tpf", comment);
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, LoadError(2, "Number of x nodes", "oops\n"));
}

TEST_F(ParamFileTest, AFailedLoadKeepsWhatEarlierLinesStored) {
  // Values 1 to 6 and the timeline line are stored; the failing value 14
  // stores nothing; values after it are never read.
  std::vector<std::string> values = {"80",  "60",  "15",   "0.75", "1000000", "4000", "1 2 3",
                                     "4",   "123", "0.5", "2.5",  "456",     "0.25", "0.5",
                                     "0.01", "7", "1",   "2.5"};
  std::string path = testfiles::Write("partial.tpf", Join(values));
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  EXPECT_EQ(gEditParams.nx, 80);
  EXPECT_EQ(gEditParams.dt, 4000);
  EXPECT_EQ(gParams.wellpositions[2], 3);
  EXPECT_EQ(gParams.timelineInterval, 4);
  // Value 13, the last one stored before the failure. The defaults found after it differ from the
  // file's 0.5, 0.01 and 7, so a value stored too late would show.
  EXPECT_DOUBLE_EQ(gEditParams.phase_ss, 0.25);
  EXPECT_DOUBLE_EQ(gEditParams.amplitude_ss, 0.0);   // failed its check: unchanged
  EXPECT_DOUBLE_EQ(gEditParams.minimum_ss, 0.02);    // never read
  EXPECT_EQ(gParams.fault_position, 100);            // never read
  EXPECT_EQ(gParams.nx, 100);                        // the model's own nx is untouched
}

TEST_F(ParamFileTest, AWellLineThatFailsStoresNoWell) {
  // One line for each way to fail: a number missing, wrong order, out of range. In the first and
  // last the leading wells are good, so the reader must hold the three back until the whole line
  // has passed; storing them one by one would leave 10 in place of 50.
  for (const char* line : {"10 20", "10 5 20", "10 20 200"}) {
    SCOPED_TRACE(line);
    SetModelDefaults();
    std::string path = testfiles::Write("wells.tpf", WithValue(6, line));
    EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
    EXPECT_EQ(gParams.wellpositions[0], 50);
    EXPECT_EQ(gParams.wellpositions[1], 56);
    EXPECT_EQ(gParams.wellpositions[2], 63);
  }
}

TEST_F(ParamFileTest, RangesFollowTheGridInForceNotTheFile) {
  // The file says nx = 500 and wells up to 300; the grid in force has 100.
  std::vector<std::string> values = DefaultValues();
  values[0] = "500";
  values[6] = "100 200 300";
  std::string path = testfiles::Write("bigger.tpf", Join(values));
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, LoadError(7, "out of range x well", "100 200 300\n"));

  boxes.clear();
  // The same file now loads, though nothing but the model's nx has changed. The limit becomes 500
  // and the right well at 300 lies within it.
  gParams.nx = 501;
  EXPECT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_EQ(gParams.wellpositions[2], 300);
}

TEST_F(ParamFileTest, AFileWrittenOnATinyGridDoesNotLoadBackOnIt) {
  gParams.nx = 5;
  gParams.wellpositions[0] = 1;
  gParams.wellpositions[1] = 2;
  gParams.wellpositions[2] = 4;
  gEditParams = EditableFromModel();
  std::string path = testfiles::PathOf("tiny.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, LoadError(41, "out of range fault position", "5\n"));
}

TEST_F(ParamFileTest, AnUnopenableFileChangesNothing) {
  // A copy taken before the load, to compare with afterwards.
  EditableParameters before = gEditParams;
  std::string missing = testfiles::PathOf("no-such-file.tpf");
  EXPECT_EQ(ReadParameterFile(missing.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Could not open file");
  // The system's reason goes into the detail and not into the text, which stays the same for a
  // missing file and for a folder.
  EXPECT_EQ(boxes.boxes()[0].detail, missing + ": No such file or directory");
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes.boxes()[0].flags, MbOk | MbIconError);
  EXPECT_EQ(gEditParams.nx, before.nx);
  // A folder opens for reading but is no file: it says so, not "end of file".
  boxes.clear();
  EXPECT_EQ(ReadParameterFile(testfiles::Folder().c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Could not open file");
  EXPECT_EQ(boxes.boxes()[0].detail, testfiles::Folder().string() + ": Is a directory");
  EXPECT_EQ(gParams.wellpositions[0], 50);
}

TEST_F(ParamFileTest, WriteFailuresAreReported) { testfiles::ExpectTextWriteFailures(WriteParameterFile, "out.tpf"); }

}  // namespace

// ---- curve lines after the eighteenth value line ------------------------------

namespace {

// The two working curves are globals that would outlive the test. One left in force would add its
// lines to the next parameter file written, and the comparisons with the default text would fail.
class ParamFileCurves : public ParamFileTest {
 protected:
  void TearDown() override {
    gEditSeaLevelCurve = ForcingCurve{};
    gEditSupplyCurve = ForcingCurve{};
  }
};

// kDefaultFile with the curve block before its last line.
std::string DefaultWithCurves(const std::string& block) {
  std::string text = kDefaultFile;
  // Inserts at the text's length less that of the last line, so the block lands between the fault
  // values and the end comment. This holds as long as the default text ends with exactly that
  // line.
  text.insert(text.size() - std::string("# end of file\n").size(), block);
  return text;
}

TEST_F(ParamFileCurves, CurvesAreNamedAfterTheValuesRelativeBelowTheFileAndLoadBack) {
  // The parameter file goes into "set" and one curve into the folder below it, so both folders
  // have to exist before anything is written there.
  std::filesystem::create_directories(testfiles::Folder() / "set" / "curves");
  const std::string below = testfiles::Write("set/curves/saw tooth.csv", "0 -1\n2000000 1\n");
  // This curve lies above the parameter file's folder, so its name is written as the full path.
  // The other one is shortened to "curves/saw tooth.csv", and the blank in it shows that the name
  // runs to the end of the line.
  const std::string outside = testfiles::Write("pulse.csv", "0 0.01\n2000000 0.03\n");
  ASSERT_EQ(ReadCurveFile(below.c_str(), SeaLevelCurve, &gEditSeaLevelCurve), 1);
  ASSERT_EQ(ReadCurveFile(outside.c_str(), SupplyCurve, &gEditSupplyCurve), 1);
  const std::string path = testfiles::PathOf("set/with-curves.tpf");
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  const std::string block =
      "############ forcing curves (time, value) ######################\n\n"
      "# Sea level from a curve file, in place of the oscillation\n"
      "sea-level curve: curves/saw tooth.csv\n"
      "# Sediment supply from a curve file, in place of the oscillation\n"
      "supply curve: " + outside + "\n";
  EXPECT_EQ(testfiles::Read(path), DefaultWithCurves(block));

  // Loading it reads both curves; the values are those of the default file.
  SetModelDefaults();
  EditParamsFromModel();
  ASSERT_EQ(ReadParameterFile(path.c_str()), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  // The relative name has been joined to the parameter file's folder again and gives the path the
  // curve was first read from.
  EXPECT_EQ(gEditSeaLevelCurve.path, below);
  EXPECT_EQ(gEditSeaLevelCurve.value, (std::vector<double>{-1, 1}));
  EXPECT_EQ(gEditSupplyCurve.path, outside);
  EXPECT_EQ(gEditParams.nx, 100);
  EXPECT_EQ(gEditParams.minimum_ss, 0.02);

  // A file that names no curve sets both working copies back to the sine,
  // and is written as before.
  const std::string plain = testfiles::Write("plain.tpf", kDefaultFile);
  ASSERT_EQ(ReadParameterFile(plain.c_str()), 1);
  EXPECT_FALSE(CurveInForce(gEditSeaLevelCurve));
  EXPECT_FALSE(CurveInForce(gEditSupplyCurve));
  // Writes over the longer file from before. Equality with the default text also shows that
  // nothing of the old block is left at its end.
  ASSERT_EQ(WriteParameterFile(path.c_str()), 1);
  EXPECT_EQ(testfiles::Read(path), kDefaultFile);
}

// Read as the old format reads it (eighteen value lines, nothing after),
// a file with curves gives the values of the same file without them.
TEST_F(ParamFileCurves, OldFormatRulesReadTheSameEighteenValues) {
  const std::string curve = testfiles::Write("old-rules.csv", "0 0\n2000000 0\n");
  ASSERT_EQ(ReadCurveFile(curve.c_str(), SeaLevelCurve, &gEditSeaLevelCurve), 1);
  // Values other than the defaults, so that the two lists compared below carry something the test
  // has set itself.
  gEditParams.nx = 77;
  gEditParams.amplitude_sl = 2.5;
  const std::string with = testfiles::PathOf("old-with.tpf");
  ASSERT_EQ(WriteParameterFile(with.c_str()), 1);
  // Cleared between the two writes, so the curve block is the one difference between the files.
  gEditSeaLevelCurve = ForcingCurve{};
  const std::string without = testfiles::PathOf("old-without.tpf");
  ASSERT_EQ(WriteParameterFile(without.c_str()), 1);

  auto oldValues = [](const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    char line[kParamLineChars + 1];
    int number = 0;
    std::vector<std::string> values;
    // NextValueLine skips comments and blank lines and leaves the value line in the buffer, which
    // has one place more than the longest piece for the closing NUL. Stopping at 18 leaves the
    // curve lines unread.
    for (int k = 0; k < 18 && NextValueLine(file, line, &number); ++k) values.push_back(line);
    std::fclose(file);
    return values;
  };
  // Two lists that broke off early in the same way would also be equal, so the length is checked
  // first.
  EXPECT_EQ(oldValues(with).size(), 18u);
  EXPECT_EQ(oldValues(with), oldValues(without));
  // Makes sure that the first file really names a curve; otherwise the equality above would show
  // nothing.
  EXPECT_NE(testfiles::Read(with), testfiles::Read(without));
}

TEST_F(ParamFileCurves, AMissingCurveFileIsReportedWithItsResolvedPathAndLoadsNoCurve) {
  const std::string kept = testfiles::Write("kept.csv", "0 1\n2000000 2\n");
  // A curve already in place, so that a failed load which clears or replaces it is noticed.
  ASSERT_EQ(ReadCurveFile(kept.c_str(), SeaLevelCurve, &gEditSeaLevelCurve), 1);
  const std::string path = testfiles::Write(
      "missing-curve.tpf", DefaultWithCurves("sea-level curve: ../gone/curve.csv\n"));
  EXPECT_EQ(ReadParameterFile(path.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  // The name is taken relative to the parameter file's folder and the ".." is resolved, so the box
  // shows the path that was actually tried.
  const std::string resolved = (testfiles::Folder().parent_path() / "gone/curve.csv").string();
  EXPECT_NE(boxes.boxes()[0].text.find(resolved + "\nNo such file or directory"), std::string::npos)
      << boxes.boxes()[0].text;
  EXPECT_EQ(gEditSeaLevelCurve.path, kept);  // the working copy is unchanged

  boxes.clear();
  // Blanks after the colon count as no name. That is an error and not a way to ask for the sine,
  // which a file chooses by leaving the line out.
  const std::string empty = testfiles::Write("empty-name.tpf", DefaultWithCurves("supply curve:  \n"));
  EXPECT_EQ(ReadParameterFile(empty.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("curve file name missing"), std::string::npos);
}

}  // namespace
