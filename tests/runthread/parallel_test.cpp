// The work the model shares among cores: clearing and faulting in the
// arrays, laying the time lines, the row-wise property pass. A section
// large enough to take every such path must give the same values as the
// column pass on one thread, and the second preparation of a kept set the
// same state as a fresh one. Run under ThreadSanitizer in CI.
#include <atomic>
#include <vector>

#include "model/parallel.h"
#include "tests/model/model_fixture.h"

namespace {

TEST(ParallelForTest, CoversEveryItemOnceInParts) {
  for (size_t count : {0u, 1u, 7u, 1000u, 100003u}) {
    std::vector<std::atomic<int>> seen(count);
    ParallelFor(count, 10, [&](size_t first, size_t end) {
      for (size_t i = first; i < end; ++i) seen[i].fetch_add(1);
    });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << count << " " << i;
  }
}

// nx 1000 and 601 time lines: 600 thousand cells, blocks large enough to
// be mapped and paged by several threads.
void LargeSection() {
  gParams.nx = 1000;
  gParams.end_of_tms = 600 * gParams.dt;
}

TEST_F(ModelTest, LargeSectionOnAllCoresMatchesOneThreadColumnPass) {
  LargeSection();
  ASSERT_EQ(PrepareTestedRun(), 1);
  SetRowPropertyPasses(nullptr, nullptr);  // the column pass
  SimulateRun();
  const uint64_t columnPass = SectionHash();

  // Dirty every array, then prepare the kept set again: it must read as new.
  for (int f = 0; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) gFacies[f][n] = 7;
  ASSERT_EQ(PrepareTestedRun(), 1);
  for (int f = 1; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) {
      ASSERT_EQ(gFacies[f][n], 0) << f << " " << n;
      ASSERT_EQ(gErosionThickness[f][n], 0.0);
      ASSERT_EQ(gPerm[f][n], 0.0);
      ASSERT_EQ(gThGrSz[f][n][4], 0.0);
      ASSERT_EQ(gStratFrame[f][n], begintopo[n]);
    }
  SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
  SimulateRun();
  EXPECT_EQ(SectionHash(), columnPass);
  EXPECT_TRUE(boxes_.boxes().empty());
}

}  // namespace
