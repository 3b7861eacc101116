// Well files: the logs written for the model wells, and their import.
#include <gtest/gtest.h>

#include <string>

#include "tests/params/testfiles.h"
#include "tests/wells/wellfixture.h"

namespace {

// Checks the text that WriteWellLog and WriteWellFile produce, and what ReadWellFile makes of such
// text. The writing tests prepare a model, set thickness changes and permeabilities by hand at one
// node or more, and compare the output character by character or import it again. The reading
// tests build files from kHeader and Samples, or take broken ones from a table, and look at the
// global gImportedWells. SetUp zeroes those records before a test, while Prepare has to come
// before anything that touches the model arrays.
testfiles::FolderCleanup gCleanup;

// Time lines 1..3 deposit, 4..6 erode or stay empty, 7 deposits again.
void SetDepositErodeDeposit(int node) {
  const double d[8] = {0, 1.5, 0.25, 2.0, -0.5, 0.0, -0.1, 1.0};
  for (int i = 1; i < 8; ++i) {
    gErosionThickness[i][node] = d[i];
    gPerm[i][node] = 100.0 * i + 0.5;
  }
}

// Goes straight to WriteWellLog with a stream of its own, so a test can pass any node, even one
// off the grid, and sees one log without the file header.
std::string WriteLog(int node) {
  std::string path = testfiles::PathOf("log.txt");
  FILE* file = std::fopen(path.c_str(), "w");
  WriteWellLog(file, node);
  std::fclose(file);
  return testfiles::Read(path);
}

using WellFileTest = WellModelTest;

TEST_F(WellFileTest, ARunOfNonDepositionGivesOneSampleAtItsFirstTimeLine) {
  Prepare(8);
  SetDepositErodeDeposit(50);
  EXPECT_EQ(WriteLog(50),
            "5\n"
            "  1.500 100.500 \n"
            "  1.750 200.500 \n"
            "  3.750 300.500 \n"
            "  3.250 400.500 \n"  // the height after the change of time line 4
            "  4.150 700.500 \n"
            "\n");
}

TEST_F(WellFileTest, EveryRunCountsOnceAndTheThresholdIsNonDeposition) {
  Prepare(9);
  // 1e-5 exactly is no deposition; two separate runs give two samples.
  const double d[9] = {0, 0.0, 1e-5, 2.0, 0.0, 2e-5, -1.0, -1.0, 0.0};
  for (int i = 1; i < 9; ++i) {
    gErosionThickness[i][10] = d[i];
    gPerm[i][10] = i;
  }
  EXPECT_EQ(WriteLog(10),
            "5\n"
            "  0.000   1.000 \n"
            "  2.000   3.000 \n"
            "  2.000   4.000 \n"
            "  2.000   5.000 \n"
            "  1.000   6.000 \n"
            "\n");
}

// The 7 in %7.3f is a minimum width, so no digits are cut. The space between the two fields keeps
// them apart for the import even when both overflow.
TEST_F(WellFileTest, WideValuesWidenTheirFields) {
  Prepare(3);
  gErosionThickness[1][5] = 1234.5;
  gPerm[1][5] = 98765.4321;
  gErosionThickness[2][5] = 0.0;
  EXPECT_EQ(WriteLog(5), "2\n1234.500 98765.432 \n1234.500   0.000 \n\n");
}

TEST_F(WellFileTest, AFreshlyPreparedModelExportsOneZeroSamplePerWell) {
  // 401 frames give 400 time lines, all without deposition, hence one run and one sample. The end
  // time is 400 * 5000 = 2000000.
  Prepare(401);
  std::string path = testfiles::PathOf("fresh.twf");
  ASSERT_EQ(WriteWellFile(path.c_str()), 1);
  EXPECT_EQ(testfiles::Read(path),
            "nx: \t\t\t\t 100\n"
            "end_of_tms:    2000000\n"
            "dt:            5000\n"
            "50 56 63 (wellpositions)\n"
            " height  perm\n"
            "Well 1 @ node 50\n1\n  0.000   0.000 \n\n"
            "Well 2 @ node 56\n1\n  0.000   0.000 \n\n"
            "Well 3 - node 63\n1\n  0.000   0.000 \n\n");
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WellFileTest, ImportReproducesAnExportedFile) {
  Prepare(8);
  // The positions are set after Prepare because it loads the model defaults first.
  gParams.wellpositions[0] = 3;
  gParams.wellpositions[1] = 50;
  gParams.wellpositions[2] = 99;
  SetDepositErodeDeposit(50);
  // Every step at node 3 deposits, so all seven time lines give a sample, against five of seven at
  // node 50.
  for (int i = 1; i < 8; ++i) {
    gErosionThickness[i][3] = 0.125 * i;
    gPerm[i][3] = 10.0 * i;
  }
  std::string path = testfiles::PathOf("roundtrip.twf");
  ASSERT_EQ(WriteWellFile(path.c_str()), 1);
  ASSERT_EQ(ReadWellFile(path.c_str()), 1);
  EXPECT_TRUE(boxes.boxes().empty());

  EXPECT_EQ(gImportedWells[0].node, 3);
  EXPECT_EQ(gImportedWells[1].node, 50);
  EXPECT_EQ(gImportedWells[2].node, 99);
  ASSERT_EQ(gImportedWells[0].count, 7);
  double h = 0;
  for (int i = 0; i < 7; ++i) {
    h += 0.125 * (i + 1);
    EXPECT_NEAR(gImportedWells[0].height[i], h, 0.0005) << i;  // the file's three decimals: half a unit
    EXPECT_DOUBLE_EQ(gImportedWells[0].perm[i], 10.0 * (i + 1)) << i;
  }
  ASSERT_EQ(gImportedWells[1].count, 5);
  const double heights[5] = {1.5, 1.75, 3.75, 3.25, 4.15};
  const double perms[5] = {100.5, 200.5, 300.5, 400.5, 700.5};
  for (int i = 0; i < 5; ++i) {
    // These values need no more than three decimals, so the text loses nothing and the comparison
    // can be strict.
    EXPECT_DOUBLE_EQ(gImportedWells[1].height[i], heights[i]) << i;
    EXPECT_DOUBLE_EQ(gImportedWells[1].perm[i], perms[i]) << i;
  }
  ASSERT_EQ(gImportedWells[2].count, 1);  // node 99 never deposited
  EXPECT_EQ(gImportedWells[2].height[0], 0.0);
}

// Lays out a log as WriteWellLog does: count, sample lines, closing empty line. Permeability is
// twice the height, so swapped columns or shifted lines show up; Samples(3, 5000.0) starts with
// 5000 and 10000.
std::string Samples(int count, double base) {
  std::string text = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%7.3f %7.3f \n", base + i, 2 * (base + i));
    text += line;
  }
  return text + "\n";
}

// Five lines, as the reader expects: three it skips, the node line, and the column header it
// passes over before the first well.
const char* const kHeader = "nx: 100\nend_of_tms: 1\ndt: 1\n10 20 30 (wellpositions)\n height  perm\n";

// The reader must go through all 1000 lines while storing 700; stopping at 700 would make it take
// samples of well 1 for the headers and count of well 2. The bases 5000 and 7000 prove that each
// later well got its own lines.
TEST_F(WellFileTest, MoreThan700SamplesStoresTheFirst700AndReadsTheOtherWells) {
  std::string text = std::string(kHeader) + "Well 1 @ node 10\n" + Samples(1000, 0.0) +
                     "Well 2 @ node 20\n" + Samples(3, 5000.0) + "Well 3 - node 30\n" +
                     Samples(2, 7000.0);
  std::string path = testfiles::Write("big.twf", text);
  ASSERT_EQ(ReadWellFile(path.c_str()), 1);
  EXPECT_EQ(gImportedWells[0].count, kMaxWellSamples);
  EXPECT_EQ(gImportedWells[0].height[0], 0.0);
  EXPECT_EQ(gImportedWells[0].height[699], 699.0);
  EXPECT_EQ(gImportedWells[0].perm[699], 1398.0);
  ASSERT_EQ(gImportedWells[1].count, 3);
  EXPECT_EQ(gImportedWells[1].height[0], 5000.0);
  EXPECT_EQ(gImportedWells[1].height[2], 5002.0);
  ASSERT_EQ(gImportedWells[2].count, 2);
  EXPECT_EQ(gImportedWells[2].height[1], 7001.0);
  EXPECT_EQ(gImportedWells[2].perm[1], 14002.0);
  // Excess samples of all wells are gathered into one text, so an import shows at most one such
  // box.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes.boxes()[0].text, "Well 1 has 1000 samples; only the first 700 were imported.\n");
}

TEST_F(WellFileTest, AnImportLeavesSamplesBeyondTheNewCountsAsTheyWere) {
  std::string first = std::string(kHeader) + "Well 1 @ node 10\n" + Samples(5, 1.0) +
                      "Well 2 @ node 20\n" + Samples(1, 1.0) + "Well 3 - node 30\n" +
                      Samples(1, 1.0);
  std::string second = std::string(kHeader) + "Well 1 @ node 10\n" + Samples(2, 9.0) +
                       "Well 2 @ node 20\n" + Samples(1, 9.0) + "Well 3 - node 30\n" +
                       Samples(1, 9.0);
  ASSERT_EQ(ReadWellFile(testfiles::Write("first.twf", first).c_str()), 1);
  ASSERT_EQ(ReadWellFile(testfiles::Write("second.twf", second).c_str()), 1);
  // Only the first count entries belong to the latest import. Here 9 and 10 replace 1 and 2, while
  // index 4 keeps the 5 of the first file.
  EXPECT_EQ(gImportedWells[0].count, 2);
  EXPECT_EQ(gImportedWells[0].height[1], 10.0);
  EXPECT_EQ(gImportedWells[0].height[4], 5.0);
}

// The name serves as file name and as test name suffix, so it must be unique and limited to
// letters and digits or underscores. Counts and nodes are in well order.
struct MalformedCase {
  const char* name;
  std::string content;
  int counts[3];
  int nodes[3];
};

// A bad count becomes 0, so no sample lines are taken and the next well is still found. The huge
// count ends with the file after two lines, leaving nothing for wells 2 and 3. Nodes are narrowed
// to 16 bits, so 40000 becomes 40000 - 65536 = -25536, and the unparsed x leaves 0.
const MalformedCase kMalformed[] = {
    {"Empty", "", {0, 0, 0}, {0, 0, 0}},
    {"NegativeCount", std::string(kHeader) + "Well 1\n-5\n\nWell 2\n" + Samples(1, 0) +
                          "Well 3\n" + Samples(1, 0),
     {0, 1, 1}, {10, 20, 30}},
    {"CountDoesNotParse", std::string(kHeader) + "Well 1\nmany\n\nWell 2\n" + Samples(2, 0) +
                              "Well 3\n" + Samples(1, 0),
     {0, 2, 1}, {10, 20, 30}},
    {"HugeCountInATruncatedFile", std::string(kHeader) + "Well 1\n2000000000\n1 2\n3 4\n",
     {2, 0, 0}, {10, 20, 30}},
    {"NodesOutsideTheGridAndUnparsed", "1\n2\n3\n-7 40000 x\n", {0, 0, 0}, {-7, -25536, 0}},
    {"SampleLinesThatDoNotParse", std::string(kHeader) + "Well 1\n2\nabc\n1.5\n\nWell 2\n0\n\n"
                                                          "Well 3\n0\n",
     {2, 0, 0}, {10, 20, 30}},
};

class MalformedWellFileTest : public WellModelTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedWellFileTest, StaysInsideTheRecords) {
  const MalformedCase& c = GetParam();
  // Without model arrays ImportedWellInsideGrid would return 0 for every node. With nx at 100,
  // node 0 counts as inside and -7 as outside.
  Prepare(3);
  std::string path = testfiles::Write(std::string(c.name) + ".twf", c.content);
  ASSERT_EQ(ReadWellFile(path.c_str()), 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(gImportedWells[k].count, c.counts[k]) << k;
    EXPECT_EQ(gImportedWells[k].node, c.nodes[k]) << k;
    EXPECT_EQ(ImportedWellInsideGrid(k), c.nodes[k] >= 0 && c.nodes[k] <= 100) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedWellFileTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& p) { return std::string(p.param.name); });

// A line that fails to parse still uses up one of the counted samples. "abc" gives 0 and 0, while
// "1.5" gives a height and leaves the permeability at 0.
TEST_F(WellFileTest, UnparsedSampleFieldsReadAsZero) {
  std::string text = std::string(kHeader) + "Well 1\n2\nabc\n1.5\n\nWell 2\n0\n\nWell 3\n0\n";
  ASSERT_EQ(ReadWellFile(testfiles::Write("zero.twf", text).c_str()), 1);
  EXPECT_EQ(gImportedWells[0].height[0], 0.0);
  EXPECT_EQ(gImportedWells[0].height[1], 1.5);
  EXPECT_EQ(gImportedWells[0].perm[1], 0.0);
}

TEST_F(WellFileTest, ImportedWellsOutsideTheModelArraysAreNotInsideTheGrid) {
  gImportedWells[0].node = 50;
  EXPECT_EQ(ImportedWellInsideGrid(0), 0);  // no arrays yet
  Prepare(3, 40);
  EXPECT_EQ(ImportedWellInsideGrid(0), 0);
  // The grid has nodes 0 to nx inclusive, so 40 is the last one inside.
  gImportedWells[0].node = 40;
  EXPECT_EQ(ImportedWellInsideGrid(0), 1);
  EXPECT_EQ(ImportedWellInsideGrid(3), 0);
  EXPECT_EQ(ImportedWellInsideGrid(-1), 0);
}

TEST_F(WellFileTest, ModelWellsOutsideTheGridWriteAnEmptyLog) {
  Prepare(4, 20);
  // Even an empty log has its count line and closing line, which keeps the wells after it in step
  // when the file is read.
  EXPECT_EQ(WriteLog(-1), "0\n\n");
  EXPECT_EQ(WriteLog(21), "0\n\n");
  EXPECT_EQ(WriteLog(20), "1\n  0.000   0.000 \n\n");
}

TEST_F(WellFileTest, UnopenableFilesAndFailedWritesAreReported) {
  // A mark to show that a failed open returns before any record is changed.
  gImportedWells[1].node = 12;
  EXPECT_EQ(ReadWellFile(testfiles::PathOf("missing.twf").c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Could not open file");
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(gImportedWells[1].node, 12);

  boxes.clear();
  std::string noModel = testfiles::PathOf("nomodel.twf");
  // This return comes before the file is opened and shows no box; ExportWells reports the missing
  // model itself.
  EXPECT_EQ(WriteWellFile(noModel.c_str()), 0);  // no arrays: nothing is written
  EXPECT_FALSE(testfiles::Exists(noModel));
  EXPECT_TRUE(boxes.boxes().empty());

  // Arrays must exist here, or WriteWellFile would return before it tried to open or write
  // anything.
  Prepare(3);
  testfiles::ExpectTextWriteFailures(WriteWellFile, "w.twf");
}

}  // namespace
