// The batch tool's cells table: every cell of the section, frame-major,
// read back by a plain CSV parser and compared bit for bit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "tests/model/model_fixture.h"

namespace {

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

double ParseDouble(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

TEST_F(ModelTest, CellsTableHoldsEveryCellFrameMajor) {
  gParams.end_of_tms = 30 * gParams.dt;
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  const std::string path = testing::TempDir() + "cells_test.csv";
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
      for (int c = 0; c < 5; ++c) ASSERT_EQ(ParseDouble(v[static_cast<size_t>(9 + c)]), gThGrSz[f][n][c]) << line;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 31 * 101);
  EXPECT_FALSE(std::getline(in, line)) << "extra line: " << line;
  std::remove(path.c_str());
}

TEST_F(ModelTest, CellsTableReportsFilesThatCannotBeWritten) {
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(WriteCellsTable("/nonexistent-directory/cells.csv"), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Could not open file");
  EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");

  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to make writes fail";
  boxes_.clear();
  EXPECT_EQ(WriteCellsTable("/dev/full"), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes_.boxes()[0].text.rfind("Could not write file", 0), 0u) << boxes_.boxes()[0].text;
}

}  // namespace
