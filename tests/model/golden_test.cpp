// The default run, bit for bit: a hash of the whole final section compared
// with the value this program has always produced, in every build.
#include <cinttypes>
#include <cstdio>

#include "model/timestep.h"
#include "tests/model/model_fixture.h"

namespace {

TEST_F(ModelTest, DefaultRunMatchesGoldenHash) {
  ASSERT_EQ(PrepareRun(), 1);
  ASSERT_EQ(WaveBaseTest(), 1);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gSimDone.load(), 1);
  EXPECT_EQ(gTimePassed, 2000000);
  const uint64_t hash = SectionHash();
  std::printf("default run hash 0x%016" PRIx64 "\n", hash);
  EXPECT_EQ(hash, kGoldenDefaultRun);
}

}  // namespace
