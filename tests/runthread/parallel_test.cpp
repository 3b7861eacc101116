// The work the model shares among cores: clearing and faulting in the
// arrays, laying the time lines, the row-wise property pass. A section
// large enough to take every such path must give the same values as the
// column pass on one thread, and the second preparation of a kept set the
// same state as a fresh one. Run under ThreadSanitizer in CI.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "model/parallel.h"
#include "model/pendingclear.h"
#include "model/steprecord.h"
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

// Every part once, whether the kept helpers take it or, while another
// caller holds them, threads of the caller's own; a part that starts a
// pass of its own (helpers busy) must not wait for itself.
TEST(RunPartsTest, EveryPartOnceFromConcurrentAndNestedCallers) {
  constexpr unsigned kParts = 24;
  std::vector<std::atomic<int>> seen(3 * kParts);
  auto pass = [&](unsigned offset, bool nested) {
    RunParts(kParts, [&, offset, nested](unsigned part) {
      seen[offset + part].fetch_add(1);
      if (nested && part == 0)
        RunParts(kParts, [&](unsigned inner) { seen[2 * kParts + inner].fetch_add(1); });
    });
  };
  for (int round = 0; round < 20; ++round) {
    for (auto& s : seen) s = 0;
    std::thread other([&] { pass(kParts, false); });
    pass(0, true);
    other.join();
    for (unsigned i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << round << " " << i;
  }
}

// A small job among large ones wakes helpers for its parts: each part here
// waits (at most a few seconds) for all the others to have begun, which
// only a job whose parts run side by side passes; every part once.
TEST(RunPartsTest, SmallJobsAmongLargeOnesRunSideBySide) {
  if (WorkerThreads() < 3) GTEST_SKIP() << "needs three cores";
  for (int round = 0; round < 10; ++round) {
    for (unsigned parts : {24u, 2u, 3u, 24u, 2u, 1u, 3u}) {
      std::atomic<unsigned> begun{0};
      std::vector<std::atomic<int>> seen(parts);
      std::atomic<int> alone{0};
      RunParts(parts, [&](unsigned part) {
        seen[part].fetch_add(1);
        begun.fetch_add(1);
        if (parts > 3) return;  // the large job only fills the pool
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (begun.load() < parts)
          if (std::chrono::steady_clock::now() > until) {
            alone.fetch_add(1);
            return;
          }
      });
      for (unsigned i = 0; i < parts; ++i) ASSERT_EQ(seen[i].load(), 1) << round << " " << parts;
      ASSERT_EQ(alone.load(), 0) << "parts of a " << parts << "-part job ran one after another";
    }
  }
}

#if !defined(__SANITIZE_THREAD__)
// A forked child (an ensemble's worker) has none of its parent's helper
// threads: its passes must still finish.
TEST(RunPartsTest, PassesFinishInAForkedChild) {
  std::atomic<int> parts{0};
  RunParts(8, [&](unsigned) { parts.fetch_add(1); });  // the parent's helpers exist now
  ASSERT_EQ(parts.load(), 8);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child that hangs ends with SIGALRM
    std::atomic<int> done{0};
    std::vector<int> cover(1000, 0);
    RunParts(8, [&](unsigned) { done.fetch_add(1); });
    ParallelFor(cover.size(), 1, [&](size_t first, size_t end) {
      for (size_t i = first; i < end; ++i) cover[i] += 1;
    });
    int ok = done.load() == 8;
    for (int c : cover) ok = ok && c == 1;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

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

// Every element of the set, the row past the last time line and the
// outflow node included: what a kept set must hold as a fresh one would.
uint64_t WholeSetHash() {
  uint64_t hash = 14695981039346656037ull;
  const size_t nodes = static_cast<size_t>(gParams.nx) + 2, classes = static_cast<size_t>(nGrSz);
  for (int f = 0; f <= gParams.nframes; ++f) {
    hash = Fnv1a(hash, gStratFrame[f], nodes * sizeof(double));
    hash = Fnv1a(hash, gErosionThickness[f], nodes * sizeof(double));
    hash = Fnv1a(hash, gFacies[f], nodes);
    hash = Fnv1a(hash, gThGrSz[f][0], nodes * classes * sizeof(double));
    hash = Fnv1a(hash, gMedian[f], nodes * sizeof(double));
    hash = Fnv1a(hash, gSorting[f], nodes * sizeof(double));
    hash = Fnv1a(hash, gPoro[f], nodes * sizeof(double));
    hash = Fnv1a(hash, gPerm[f], nodes * sizeof(double));
  }
  return hash;
}

// What another run of the same size leaves behind, everywhere (after a
// run: a set no time step wrote since its clearing holds zeros, and the
// preparation relies on that).
void DirtyKeptSet() {
  const size_t nodes = static_cast<size_t>(gParams.nx) + 2;
  for (int f = 0; f <= gParams.nframes; ++f)
    for (size_t n = 0; n < nodes; ++n) {
      gStratFrame[f][n] = 3.5;
      gErosionThickness[f][n] = 0.25;
      gFacies[f][n] = FaciesShelf;
      for (int c = 0; c < nGrSz; ++c) gThGrSz[f][n][c] = 0.05;
      gMedian[f][n] = 180;
      gSorting[f][n] = 0.7;
      gPoro[f][n] = 0.3;
      gPerm[f][n] = 900;
    }
}

// The run's road leaves a kept set's later rows to the run, which clears
// them on its helpers while the time loop starts: the section, and every
// element of the set, must come out as on a set cleared beforehand, for
// a run on this thread and one on the simulation thread.
TEST_F(ModelTest, KeptSetClearedByItsRunEndsAsAClearedSetDoes) {
  LargeSection();
  ASSERT_EQ(PrepareTestedRun(), 1);
  ASSERT_TRUE(ModelArraysPaged());
  SimulateRun();
  const uint64_t section = SectionHash(), whole = WholeSetHash();

  DirtyKeptSet();
  ASSERT_EQ(PrepareTestedRunForRun(), 1);
  SimulateRun();
  EXPECT_EQ(SectionHash(), section);
  EXPECT_EQ(WholeSetHash(), whole);

  DirtyKeptSet();
  ::Run();
  WaitForRunThread();
  EXPECT_EQ(SectionHash(), section);
  EXPECT_EQ(WholeSetHash(), whole);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// A reader that comes before the run (a redraw after Run, a command) finds
// the prepared state, and a run that is stopped early leaves the rows after
// its last step as cleared as on a set cleared beforehand.
TEST_F(ModelTest, KeptSetLeftToTheRunReadsAsClearedBeforeAndAfterAStop) {
  LargeSection();
  ASSERT_EQ(PrepareTestedRun(), 1);
  const uint64_t prepared = WholeSetHash();
  SimulateRun();
  DirtyKeptSet();
  ASSERT_EQ(PrepareTestedRunForRun(), 1);
  AwaitClearedModelArrays();
  EXPECT_EQ(WholeSetHash(), prepared);

  RunHooks hooks{};
  hooks.livePlotStep = [](double, int16_t) {
    if (gStepRecord.steps == 40) Stop();
  };
  SetRunHooks(hooks);
  ASSERT_EQ(PrepareTestedRun(), 1);
  SimulateRun();
  const uint64_t stopped = WholeSetHash();
  DirtyKeptSet();
  ASSERT_EQ(PrepareTestedRunForRun(), 1);
  SimulateRun();
  EXPECT_EQ(gStepRecord.steps, 40);
  EXPECT_EQ(WholeSetHash(), stopped);
}

// A reader during the run (the picture, holding the model lock) waits for
// the clearing and then sees the rows the run has not reached yet clear
// (the next ones, where the clearing runs just ahead of the time loop, and
// the last); under ThreadSanitizer this also checks that the clearing, the
// time loop and the reader never touch a row at the same time.
TEST_F(ModelTest, AReaderDuringTheRunSeesTheRowsAheadOfItClear) {
  LargeSection();
  ASSERT_EQ(PrepareTestedRun(), 1);
  SimulateRun();
  DirtyKeptSet();
  ::Run();
  int looks = 0, unclear = 0;
  while (gRunState.load() != RunIdle && looks < 200) {
    {
      std::unique_lock<std::shared_mutex> model(gModelLock);
      AwaitClearedModelArrays();
      const int next = gStepRecord.steps + 1;
      for (int f : {next, next + 1, next + 7, next + 30, static_cast<int>(gParams.nframes)}) {
        if (f > gParams.nframes) continue;
        for (int n = 0; n <= gParams.nx + 1; ++n)
          unclear += gFacies[f][n] != 0 || gErosionThickness[f][n] != 0 || gThGrSz[f][n][2] != 0 ||
                     gPerm[f][n] != 0;
      }
      ++looks;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  WaitForRunThread();
  EXPECT_GT(looks, 0);
  EXPECT_EQ(unclear, 0);
}

}  // namespace
