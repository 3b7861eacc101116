// The batch tool's cells table: every cell of the section, frame-major,
// read back by a plain CSV parser and compared bit for bit.
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "tests/model/model_fixture.h"
#include "tests/support/scratchdir.h"

namespace {

// Splits on bare commas, with no handling of quotes. An empty line gives no fields, and a comma at
// the very end adds no empty field, because getline then finds nothing left to extract.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

// Reading back with strtod lets callers compare with ==, since 17 significant digits are enough to
// recover a double exactly. Text left over after the number fails the check, but an empty field
// would pass as 0. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
double ParseDouble(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

TEST_F(ModelTest, CellsTableHoldsEveryCellFrameMajor) {
  // Thirty steps plus the starting frame give the 31 frames expected in the row count at the end.
  gParams.end_of_tms = 30 * gParams.dt;
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  const std::string path = ScratchPath("cells_test.csv");
  ASSERT_EQ(WriteCellsTable(path.c_str()), 1);
  EXPECT_TRUE(boxes_.boxes().empty());

  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line,
            "frame,node,elevation,thickness,facies,median,sorting,porosity,permeability,"
            "class0,class1,class2,class3,class4");
  int rows = 0;
  for (int f = 0; f < gParams.nframes; ++f) {
    // The bound is inclusive: nx counts intervals, so nx = 100 means 101 nodes in each frame.
    for (int n = 0; n <= gParams.nx; ++n) {
      ASSERT_TRUE(std::getline(in, line)) << f << "," << n;
      const std::vector<std::string> v = SplitCsv(line);
      ASSERT_EQ(v.size(), 14u) << line;
      ASSERT_EQ(std::stoi(v[0]), f);
      ASSERT_EQ(std::stoi(v[1]), n);
      ASSERT_EQ(ParseDouble(v[2]), gStratFrame[f][n]) << line;
      ASSERT_EQ(ParseDouble(v[3]), gErosionThickness[f][n]) << line;
      ASSERT_EQ(std::stoi(v[4]), gFacies[f][n]) << line;
      ASSERT_EQ(ParseDouble(v[5]), gMedian[f][n]) << line;
      ASSERT_EQ(ParseDouble(v[6]), gSorting[f][n]) << line;
      ASSERT_EQ(ParseDouble(v[7]), gPoro[f][n]) << line;
      ASSERT_EQ(ParseDouble(v[8]), gPerm[f][n]) << line;
      // The class columns follow nine others, so class 0 is field 9 and class 4 is field 13, the
      // last of the 14.
      for (int c = 0; c < 5; ++c) ASSERT_EQ(ParseDouble(v[static_cast<size_t>(9 + c)]), gThGrSz[f][n][c]) << line;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 31 * 101);
  // The newline ending the last row does not count as another line, so this read fails unless the
  // table has surplus text.
  EXPECT_FALSE(std::getline(in, line)) << "extra line: " << line;
  std::remove(path.c_str());
}

// Every number of the table must read exactly as printf's "%.17g" would
// write it. The arrays are filled with a wide sample: random bit patterns
// (every exponent, subnormals, both signs, not-a-number, infinities),
// integers, the points where "%g" turns to exponents, and rounding cases.
TEST_F(ModelTest, CellsTableNumbersAreThoseOfPrintfByteForByte) {
  gParams.nx = 200;
  // This gives 200 frames of 201 nodes, or 40200 cells. With six single values and five classes in
  // each, next() runs 442200 times, which is what the count check near the end relies on.
  gParams.end_of_tms = 199 * gParams.dt;
  ASSERT_EQ(PrepareRun(), 1);
  const double special[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 2.0 / 3, 1e16, 1e17, 1e-4, 1e-5,
                            9.9999999999999995e-5, 99999999999999999.0, 123456789012345678.0,
                            5e-324, -5e-324, 2.2250738585072014e-308, 2.2250738585072009e-308,
                            1.7976931348623157e308, 1e22, 1e23, 0.5, 1e-300, 4503599627370496.5,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
  constexpr size_t kSpecial = sizeof special / sizeof special[0];
  // The fixed seed repeats the same values in each run. It must not be zero, because the shifts
  // and xors below would then yield zero for ever.
  uint64_t state = 0x9e3779b97f4a7c15ull;
  size_t count = 0;
  auto next = [&]() -> double {
    const size_t k = count++;
    // Every seventh call takes the next special value: call 0 gives special[0], call 7 gives
    // special[1], and the 28 values start over at call 196. A cell uses 11 values, which shares no
    // factor with 7 or 28, so each special value reaches each of the double columns.
    if (k % 7 == 0) return special[(k / 7) % kSpecial];
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The signed shift by 0 to 59 bits keeps the sign and spreads the integers from a few units up
    // to about 2^63.
    if (k % 7 == 1) return static_cast<double>(static_cast<int64_t>(state) >> (state % 60));
    if (k % 7 == 2) return static_cast<double>(state % 100000) / 1000.0;
    return std::bit_cast<double>(state);
  };
  for (int f = 0; f < gParams.nframes; ++f) {
    for (int n = 0; n <= gParams.nx; ++n) {
      gStratFrame[f][n] = next();
      gErosionThickness[f][n] = next();
      // The count grows by 11 from cell to cell, an odd step, so the facies column runs through
      // all 256 byte values.
      gFacies[f][n] = static_cast<uint8_t>(count % 256);
      gMedian[f][n] = next();
      gSorting[f][n] = next();
      gPoro[f][n] = next();
      gPerm[f][n] = next();
      for (int c = 0; c < nGrSz; ++c) gThGrSz[f][n][c] = next();
    }
  }
  const std::string path = ScratchPath("cells_printf_test.csv");
  ASSERT_EQ(WriteCellsTable(path.c_str()), 1);

  std::string want =
      "frame,node,elevation,thickness,facies,median,sorting,porosity,permeability,"
      "class0,class1,class2,class3,class4\n";
  char text[64];
  // The format has to match the type of the value passed: %d for int, %.17g for double. The
  // longest double takes 24 characters, so 64 bytes are ample.
  auto put = [&](const char* format, auto value) {
    std::snprintf(text, sizeof text, format, value);
    want += text;
  };
  for (int f = 0; f < gParams.nframes; ++f) {
    for (int n = 0; n <= gParams.nx; ++n) {
      put("%d", f);
      put(",%d", n);
      put(",%.17g", gStratFrame[f][n]);
      put(",%.17g", gErosionThickness[f][n]);
      put(",%d", static_cast<int>(gFacies[f][n]));
      put(",%.17g", gMedian[f][n]);
      put(",%.17g", gSorting[f][n]);
      put(",%.17g", gPoro[f][n]);
      put(",%.17g", gPerm[f][n]);
      for (int c = 0; c < nGrSz; ++c) put(",%.17g", gThGrSz[f][n][c]);
      want += '\n';
    }
  }
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GT(count, 400000u);
  // Equal sizes are required first, so that the loop below can index both strings with i.
  // Comparing text also tells -0 from 0 and lets not-a-number match, which == on doubles would
  // not.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      const size_t from = want.rfind('\n', i) + 1;
      ADD_FAILURE() << "first difference in row\n" << want.substr(from, want.find('\n', i) - from);
      break;
    }
  std::remove(path.c_str());
}

// Two failures are covered: a file that cannot be opened, and one that opens but refuses the data.
TEST_F(ModelTest, CellsTableReportsFilesThatCannotBeWritten) {
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(WriteCellsTable("/nonexistent-directory/cells.csv"), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Could not open file");
  EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");

  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to make writes fail";
  // Without this the box from the first failure would still be counted.
  boxes_.clear();
  EXPECT_EQ(WriteCellsTable("/dev/full"), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(boxes_.boxes()[0].text.rfind("Could not write file", 0), 0u) << boxes_.boxes()[0].text;
}

}  // namespace
