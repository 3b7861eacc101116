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
  EXPECT_GOLDEN(hash, kGoldenDefaultRun);
}

TEST_F(ModelTest, OffDefaultRunWithLagoonsMatchesGoldenHash) {
  EditableParameters edit = EditableFromModel();
  edit.nx = 120;
  edit.dx = 75;
  edit.dt = 4000;
  edit.dy = 0.4;
  edit.wavelength_sl = 400000;
  edit.phase_sl = 0.5;
  edit.amplitude_sl = 6;
  edit.wavelength_ss = 700000;
  edit.phase_ss = 0.25;
  edit.amplitude_ss = 0.02;
  edit.minimum_ss = 0.03;
  ApplyEditable(edit);
  ASSERT_EQ(PrepareRun(), 1);
  ASSERT_EQ(WaveBaseTest(), 1);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(gTimePassed, 2000000);
  const uint64_t hash = SectionHash();
  std::printf("off-default run hash 0x%016" PRIx64 "\n", hash);
  EXPECT_GOLDEN(hash, kGoldenOffDefaultRun);
}

}  // namespace
