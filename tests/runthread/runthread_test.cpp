// The simulation thread: Run, Pause, Resume and Stop from the
// user-interface side, with hooks doing trivial work. Built under
// ThreadSanitizer as well; every wait is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/model/section_hash.h"
#include "tests/support/recorder.h"

namespace {

std::atomic<int> gSteps{0};
std::atomic<int> gStarts{0};
std::atomic<int> gFinished{0};
std::atomic<int> gMenuUpdates{0};
std::atomic<int> gRefreshes{0};
std::atomic<int> gWaitCursors{0};

void CountStart() { ++gStarts; }
void CountStep(double, int16_t) { ++gSteps; }
void CountFinished() { ++gFinished; }
void CountMenu() { ++gMenuUpdates; }
void CountRefresh() { ++gRefreshes; }
void CountCursor() { ++gWaitCursors; }

class RunThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStartupModelDefaults();
    gDelay = 0;
    gSteps = gStarts = gFinished = gMenuUpdates = gRefreshes = gWaitCursors = 0;
    RunHooks hooks{};
    hooks.livePlotStart = CountStart;
    hooks.livePlotStep = CountStep;
    hooks.setWaitCursor = CountCursor;
    hooks.updateRunMenu = CountMenu;
    hooks.refreshPicture = CountRefresh;
    hooks.runFinished = CountFinished;
    SetRunHooks(hooks);
    SetPropertyPass(ComputeColumnsProperties);
  }
  void TearDown() override {
    Stop();
    WaitForRunThread();
    gDelay = 0;
    SetRunHooks(RunHooks{});
  }
  // Polls until cond holds, at most about five seconds.
  template <typename Cond>
  static bool WaitFor(Cond cond) {
    for (int i = 0; i < 5000; ++i) {
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
  }
  MessageBoxRecorder boxes_;
};

TEST_F(RunThreadTest, RunEndsByItselfWithFramesAndProperties) {
  gParams.end_of_tms = 100 * gParams.dt;
  ::Run();
  ASSERT_TRUE(WaitFor([] { return gFinished.load() == 1; }));
  WaitForRunThread();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gSimDone.load(), 1);
  EXPECT_EQ(gSteps.load(), 100);
  EXPECT_EQ(gStarts.load(), 1);
  EXPECT_EQ(gWaitCursors.load(), 1);
  EXPECT_EQ(gTimePassed, 100 * gParams.dt);
  EXPECT_GT(gPoro[0][50], 0.0);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// Without an installed property pass both roads refuse the run with one
// box each, before any step: no run ends with empty properties.
TEST_F(RunThreadTest, RunWithoutPropertyPassIsRefused) {
  SetPropertyPass(nullptr);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  ::Run();
  WaitForRunThread();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gSimDone.load(), 0);
  EXPECT_EQ(gSteps.load(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 2u);
  for (const RecordedBox& box : boxes_.boxes()) EXPECT_EQ(box.caption, "Error");
}

// The run on its thread, with the property pass shared among helpers,
// gives the same section as the synchronous run in every build.
TEST_F(RunThreadTest, ThreadedDefaultRunMatchesGoldenHash) {
  ::Run();
  ASSERT_TRUE(WaitFor([] { return gFinished.load() == 1; }));
  WaitForRunThread();
  EXPECT_GOLDEN(SectionHash(), kGoldenDefaultRun);
}

// Pause during the end-of-run property pass holds every worker between
// columns; Resume lets the run finish.
TEST_F(RunThreadTest, PauseDuringPropertyPassHoldsAllWorkers) {
  SetRunHooks(RunHooks{nullptr, CountStep, [] { Pause(); }, CountMenu, CountRefresh,
                       CountFinished, nullptr, nullptr});
  ::Run();
  // The wait-cursor hook pauses from the run thread itself: it cannot wait
  // for itself, and the run holds at its next safe point.
  ASSERT_TRUE(WaitFor([] { return gRunState.load() == RunPaused; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gRunState.load(), RunPaused);
  EXPECT_EQ(gFinished.load(), 0);
  Pause();  // while paused: menu and picture only
  Resume();
  ASSERT_TRUE(WaitFor([] { return gFinished.load() == 1; }));
  WaitForRunThread();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_GOLDEN(SectionHash(), kGoldenDefaultRun);
}

TEST_F(RunThreadTest, RunRefusedByWaveBaseTestStartsNothing) {
  gParams.amplitude_sl = 10;
  ::Run();
  WaitForRunThread();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gStarts.load(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Error");
}

TEST_F(RunThreadTest, PauseHoldsAndBuildsFramesThenStopEndsWithoutEndOfRun) {
  gDelay = 2;
  ::Run();
  ASSERT_TRUE(WaitFor([] { return gSteps.load() >= 3; }));
  Pause();
  EXPECT_EQ(gRunState.load(), RunPaused);
  const int held = gSteps.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gSteps.load(), held);  // no step while held
  // The frames of the steps done so far: the top ones equal the last done.
  const int last = gParams.nframes - 1;
  for (int n = 0; n <= gParams.nx; ++n) {
    double z = gStratFrame[0][n];
    for (int f = 1; f <= held; ++f) z += gErosionThickness[f][n];
    ASSERT_EQ(gStratFrame[held][n], z) << n;
    ASSERT_EQ(gStratFrame[last][n], gStratFrame[held][n]) << n;
  }
  EXPECT_EQ(gRefreshes.load(), 1);

  Stop();
  EXPECT_EQ(gRunState.load(), RunIdle);
  EXPECT_EQ(gSimDone.load(), 1);
  EXPECT_EQ(gSteps.load(), held);
  EXPECT_EQ(gFinished.load(), 0);
  EXPECT_EQ(gWaitCursors.load(), 0);
  EXPECT_EQ(gTimePassed, (held + 1) * gParams.dt);  // one dt beyond the last step
  for (int n = 0; n <= gParams.nx; ++n) ASSERT_EQ(gPoro[0][n], 0.0);
}

TEST_F(RunThreadTest, StopWithoutPauseLeavesInitialTimeLines) {
  gDelay = 1;
  ::Run();
  ASSERT_TRUE(WaitFor([] { return gSteps.load() >= 2; }));
  Stop();
  const int done = gSteps.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(gSteps.load(), done);
  for (int f = 0; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) ASSERT_EQ(gStratFrame[f][n], begintopo[n]);
  EXPECT_NE(gTopo[39], begintopo[39]);  // but the steps did run
}

// A Stop that arrives during the last time step, with no delay to sleep
// in, must still keep the thread from its end of run: no wait cursor, no
// time-line surfaces, no properties, the time one dt beyond the last step.
// The step hook stops from the run thread itself, so the Stop lands inside
// the last step every time.
TEST_F(RunThreadTest, StopDuringLastStepWithoutDelaySkipsEndOfRun) {
  SetRunHooks(RunHooks{CountStart, [](double, int16_t) {
                         ++gSteps;
                         if (gSteps.load() == 3) Stop();
                       },
                       CountCursor, CountMenu, CountRefresh, CountFinished, nullptr, nullptr});
  gDelay = 0;
  gParams.end_of_tms = 3 * gParams.dt;
  ::Run();
  ASSERT_TRUE(WaitFor([] { return gRunState.load() == RunIdle; }));
  WaitForRunThread();
  EXPECT_EQ(gSteps.load(), 3);
  EXPECT_EQ(gSimDone.load(), 1);
  EXPECT_EQ(gWaitCursors.load(), 0);
  EXPECT_EQ(gFinished.load(), 0);
  EXPECT_EQ(gTimePassed, 4 * gParams.dt);
  for (int f = 0; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) ASSERT_EQ(gStratFrame[f][n], begintopo[n]) << f;
  for (int n = 0; n <= gParams.nx; ++n) ASSERT_EQ(gPoro[0][n], 0.0);
}

TEST_F(RunThreadTest, CommandsOutOfStateOnlyRefreshMenu) {
  gSimDone = 0;
  Pause();  // idle: menu and picture
  EXPECT_EQ(gRunState.load(), RunIdle);
  Resume();  // not paused: menu only
  Stop();    // idle: nothing
  EXPECT_EQ(gMenuUpdates.load(), 2);
  EXPECT_EQ(gRefreshes.load(), 1);
  EXPECT_EQ(gSimDone.load(), 0);
}

TEST_F(RunThreadTest, NegativeDelayNeverSleeps) {
  gDelay = -99;
  gParams.end_of_tms = 100 * gParams.dt;
  ::Run();
  // 100 sleeps of 99 ms would take ten seconds, twice the bound of WaitFor.
  ASSERT_TRUE(WaitFor([] { return gFinished.load() == 1; }));
  EXPECT_EQ(gSteps.load(), 100);
}

// Stress: random commands from this (user-interface) thread while runs go,
// bounded in count and time. ThreadSanitizer reports any unsynchronised
// access between the commands and the thread.
TEST_F(RunThreadTest, RandomCommandsDuringRuns) {
  std::mt19937 random(12345);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int runs = 0;
  for (int i = 0; i < 3000 && std::chrono::steady_clock::now() < deadline; ++i) {
    gDelay = static_cast<int16_t>(random() % 3 - 1);  // -1, 0 or 1 ms
    switch (random() % 6) {
      case 0:
      case 1:
        if (gRunState.load() == RunIdle) {
          // Short runs mostly; some long enough for the parallel property pass.
          gParams.end_of_tms = (random() % 4 == 0 ? 400 : 60) * gParams.dt;
          ::Run();
          ++runs;
        }
        break;
      case 2:
        Pause();
        if (gRunState.load() == RunPaused) {
          // Held: the frames built by Pause are those of the layers so far.
          double z = gStratFrame[0][45];
          for (int f = 1; f < gParams.nframes; ++f) z += gErosionThickness[f][45];
          EXPECT_EQ(gStratFrame[gParams.nframes - 1][45], z);
        }
        break;
      case 3:
        Resume();
        break;
      case 4:
        Stop();
        EXPECT_EQ(gRunState.load(), RunIdle);
        break;
      default:
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        break;
    }
  }
  Resume();
  ASSERT_TRUE(WaitFor([] { return gRunState.load() == RunIdle; }));
  WaitForRunThread();
  EXPECT_GT(runs, 0);
  EXPECT_EQ(gRunState.load(), RunIdle);
}

}  // namespace
