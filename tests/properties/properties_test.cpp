// Reservoir properties of a cell from its grain-size mix, and the column
// routine's empty cells.
#include <gtest/gtest.h>

#include <cmath>

#include "model/parameters.h"
#include "model/state.h"
#include "properties/properties.h"

namespace {

void DefaultClasses() {
  SetStartupModelDefaults();
}

struct CellCase {
  double fractions[5];
  double median, sorting, porosity, permeability;  // six significant digits
};

// Relative tolerance of a six-digit figure: half a unit of the sixth digit
// is at most 5e-6 of the value.
void ExpectSixDigits(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 5e-6 * std::fabs(expected)) << what;
}

TEST(CellPropertiesTest, WorkedTableOfMixes) {
  DefaultClasses();
  const CellCase cases[] = {
      {{0.2, 0.2, 0.2, 0.2, 0.2}, 148.651, 2.00733, 0.337835, 90.5673},
      {{0.1, 0.2, 0.4, 0.2, 0.1}, 148.651, 1.23165, 0.374116, 460.312},
      {{0, 0, 1, 0, 0}, 148.651, 0.213694, 0.415634, 1468.20},
      {{0.5, 0.5, 0, 0, 0}, 961.537, 0.559551, 0.334791, 21788.1},
      {{1, 0, 0, 0, 0}, 16000, 6.03420, 0.329258, 5.64492e8},
      {{0, 0, 0, 0, 1}, 0.9765625, 6.03420, 0.426070, 4.13975e-28},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fractions[0] << " " << c.fractions[1] << " "
                                    << c.fractions[2] << " " << c.fractions[3] << " "
                                    << c.fractions[4]);
    double f[5];
    for (int k = 0; k < 5; ++k) f[k] = c.fractions[k];
    double median, sorting, porosity, permeability;
    ComputeCellProperties(5, gGrSz, f, &median, &sorting, &porosity, &permeability);
    ExpectSixDigits(median, c.median, "median");
    ExpectSixDigits(sorting, c.sorting, "sorting");
    ExpectSixDigits(porosity, c.porosity, "porosity");
    ExpectSixDigits(permeability, c.permeability, "permeability");
    // Zero fractions are raised in the caller's vector.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(f[k], c.fractions[k] == 0 ? 1e-5 : c.fractions[k]);
  }
}

TEST(CellPropertiesTest, SymmetricMixHasMiddleClassAsMedian) {
  DefaultClasses();
  double f[5] = {0.05, 0.15, 0.6, 0.15, 0.05};
  double median, sorting, porosity, permeability;
  ComputeCellProperties(5, gGrSz, f, &median, &sorting, &porosity, &permeability);
  EXPECT_NEAR(median, gGrSz[2], 1e-14 * gGrSz[2]);  // to phi and back: a few ulps (1.9e-16 relative here)
}

class ColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAllocationFailureForTest(nullptr);
    DefaultClasses();
    gParams.end_of_tms = 4 * gParams.dt;  // time lines 0 .. 4
    ASSERT_EQ(PrepareRun(), 1);
  }
  void SetCell(int f, int n, double each) {
    double sum = 0;
    for (int c = 0; c < 5; ++c) {
      gThGrSz[f][n][c] = each;
      sum += each;
    }
    gErosionThickness[f][n] = sum;
  }
};

TEST_F(ColumnTest, EmptyCellsRepeatMedianAndSortingOfCellBelow) {
  const int n = 7;
  // Layer 1: mostly class 2; layer 2: a sum of exactly 1e-5 (empty);
  // layer 3: nothing; layer 4: an equal mix.
  gThGrSz[1][n][2] = 3.0;
  gThGrSz[1][n][0] = 1.0;
  gThGrSz[2][n][0] = 1e-5;
  SetCell(4, n, 0.2);
  ComputeColumnProperties(n);

  double f[5] = {0.25, 1e-5, 0.75, 1e-5, 1e-5};
  double median, sorting, porosity, permeability;
  ComputeCellProperties(5, gGrSz, f, &median, &sorting, &porosity, &permeability);
  EXPECT_EQ(gMedian[1][n], median);
  EXPECT_EQ(gSorting[1][n], sorting);
  EXPECT_EQ(gPoro[1][n], porosity);
  EXPECT_EQ(gPerm[1][n], permeability);
  for (int i = 2; i <= 3; ++i) {
    EXPECT_EQ(gPoro[i][n], 0.0) << i;
    EXPECT_EQ(gPerm[i][n], 1e-6) << i;
    EXPECT_EQ(gMedian[i][n], median) << i;
    EXPECT_EQ(gSorting[i][n], sorting) << i;
  }
  // The equal mix's figures, to three and six decimals: half a unit each.
  EXPECT_NEAR(gMedian[4][n], 148.651, 5e-4);
  EXPECT_NEAR(gPoro[4][n], 0.337835, 5e-7);
  EXPECT_NEAR(gMedian[0][n], 148.651, 5e-4);  // the base layer
}

// Where the substrate is gone, empty cells without a non-empty cell below
// take the median and sorting of the substrate's equal mix, whatever was
// computed before in another column.
TEST_F(ColumnTest, EmptyCellWithNothingBelowTakesSubstrateMix) {
  gThGrSz[1][3][0] = 5.0;  // coarse cell in an earlier column
  ComputeColumnProperties(3);
  for (int c = 0; c < 5; ++c) gThGrSz[0][4][c] = 0;
  gThGrSz[2][4][4] = 2.0;  // fine layer 2 above an empty layer 1
  ComputeColumnProperties(4);
  for (int i = 0; i <= 1; ++i) {
    EXPECT_NEAR(gMedian[i][4], 148.651, 5e-4) << i;   // three decimals: half a unit
    EXPECT_NEAR(gSorting[i][4], 2.00733, 5e-6) << i;  // five decimals: half a unit
    EXPECT_EQ(gPoro[i][4], 0.0);
    EXPECT_EQ(gPerm[i][4], 1e-6);
  }
  EXPECT_DOUBLE_EQ(gMedian[2][4], 0.9765625);  // one class: to phi and back, within a few ulps
  EXPECT_EQ(gMedian[3][4], gMedian[2][4]);
}

}  // namespace
