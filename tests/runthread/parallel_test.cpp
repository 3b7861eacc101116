// The work the model shares among cores: clearing and faulting in the
// arrays, laying the time lines, the row-wise property pass. A section
// large enough to take every such path must give the same values as the
// column pass on one thread, and the second preparation of a kept set the
// same state as a fresh one. Run under ThreadSanitizer in CI.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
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

}  // namespace
