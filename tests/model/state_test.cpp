// Run preparation, time-line surfaces and the out-of-memory path.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/memory.h"
#include "tests/model/model_fixture.h"

namespace {

TEST_F(ModelTest, PreparationLaysDownSlopeAndBaseLayer) {
  gSimDone = 1;
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(gArraysAllocated, 1);
  EXPECT_EQ(gSimDone.load(), 0);
  EXPECT_EQ(gSeaLevel, mean_sl);
  ASSERT_EQ(gParams.nframes, 401);
  EXPECT_EQ(gTopo[0], 20.0);
  EXPECT_EQ(gTopo[100], -30.0);
  for (int n = 0; n <= 100; ++n) {
    const double z = 20.0 - 0.5 * n;  // exact in binary, as is the repeated subtraction
    ASSERT_EQ(gTopo[n], z) << n;
    ASSERT_EQ(begintopo[n], z) << n;
    ASSERT_EQ(gErosionThickness[0][n], 100.0);
    for (int c = 0; c < 5; ++c) ASSERT_EQ(gThGrSz[0][n][c], 20.0);
    for (int f = 0; f < 401; ++f) {
      ASSERT_EQ(gStratFrame[f][n], z) << f << "," << n;
      ASSERT_EQ(gFacies[f][n], FaciesNoDeposition);
      if (f > 0) {
        ASSERT_EQ(gErosionThickness[f][n], 0.0);
      }
      ASSERT_EQ(gPerm[f][n], 0.0);
    }
  }
}

TEST_F(ModelTest, BuildFramesReproducesInitialTopographyAndFollowsBaseErosion) {
  ASSERT_EQ(PrepareRun(), 1);
  for (int f = 0; f < 401; ++f)
    for (int n = 0; n <= 100; ++n) gStratFrame[f][n] = 1234.0;
  BuildFrames();
  for (int f = 0; f < 401; ++f)
    for (int n = 0; n <= 100; ++n) ASSERT_EQ(gStratFrame[f][n], begintopo[n]) << f << "," << n;

  // 3 m eroded from the base layer at node 40, a 2 m layer 5 at node 41.
  gErosionThickness[0][40] = 97.0;
  gErosionThickness[5][41] = 2.0;
  BuildFrames();
  for (int f = 0; f < 401; ++f) {
    EXPECT_EQ(gStratFrame[f][40], begintopo[40] - 3.0) << f;
    EXPECT_EQ(gStratFrame[f][41], begintopo[41] + (f >= 5 ? 2.0 : 0.0)) << f;
    EXPECT_EQ(gStratFrame[f][39], begintopo[39]) << f;
  }
}

TEST_F(ModelTest, EndBeforeFirstStepGivesOneTimeLine) {
  gParams.end_of_tms = 4999;
  ASSERT_EQ(PrepareRun(), 1);
  EXPECT_EQ(gParams.nframes, 1);
  SimulateRun();
  EXPECT_EQ(gTimePassed, 0);
  EXPECT_EQ(gSimDone.load(), 1);
  for (int n = 0; n <= 100; ++n) {
    EXPECT_EQ(gStratFrame[0][n], begintopo[n]);
    EXPECT_NEAR(gMedian[0][n], 148.651, 5e-4);  // the base layer's equal mix, to three decimals
    EXPECT_NEAR(gPoro[0][n], 0.337835, 5e-7);   // six decimals: half a unit
  }
}

void ExpectEverythingFreed() {
  EXPECT_EQ(gArraysAllocated, 0);
  EXPECT_EQ(gStratFrame, nullptr);
  EXPECT_EQ(gFacies, nullptr);
  EXPECT_EQ(gPerm, nullptr);
  EXPECT_EQ(gPoro, nullptr);
  EXPECT_EQ(gMedian, nullptr);
  EXPECT_EQ(gSorting, nullptr);
  EXPECT_EQ(gErosionThickness, nullptr);
  EXPECT_EQ(gThGrSz, nullptr);
  EXPECT_EQ(begintopo, nullptr);
  EXPECT_EQ(gVel, nullptr);
  EXPECT_EQ(gSedDetachAll, nullptr);
  EXPECT_EQ(gSedDetach, nullptr);
  EXPECT_EQ(gdH, nullptr);
  EXPECT_EQ(gTopo, nullptr);
  EXPECT_EQ(gSedFlux, nullptr);
}

// Every item of the allocation table, failing in turn. Under ASan a leak or
// double free of the partly allocated set shows here.
TEST_F(ModelTest, AllocationFailureNamesItemAndFreesEverything) {
  const char* const items[] = {"gStratFrame", "StratFrames", "Facies",     "Faciess",
                               "Perm",        "Perms",       "Poro",       "Poros",
                               "Median",      "Medians",     "Sorting",    "Sortings",
                               "erosion thickness", "gThGrSz",
                               "begintopo",   "gVel",        "gSedDetachAll", "gSedDetach",
                               "gdH",         "gTopo",       "gSedFlux"};
  for (const char* item : items) {
    SCOPED_TRACE(item);
    SetAllocationFailureForTest(nullptr);
    ASSERT_EQ(PrepareRun(), 1);
    gSimDone = 1;
    boxes_.clear();
    SetAllocationFailureForTest(item);
    EXPECT_EQ(PrepareRun(), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const RecordedBox& box = boxes_.boxes()[0];
    EXPECT_EQ(box.caption, "Out of Memory");
    EXPECT_EQ(box.flags, MbOk | MbIconStop);
    const std::string fixed = std::string("An error occurred while trying\nto allocate memory for:\n") +
                              item +
                              "\nFree some RAM or buy more RAM.\nIt's inexpensive these days, you know!\n\n";
    // After the fixed text: the size asked for and what to reduce.
    EXPECT_EQ(box.text.substr(0, fixed.size()), fixed);
    EXPECT_NE(box.text.find(" were asked for (the whole model needs "), std::string::npos);
    EXPECT_NE(box.text.find("Reduce nx or the number of time lines (end time / dt)."),
              std::string::npos);
    EXPECT_EQ(gSimDone.load(), 0);
    ExpectEverythingFreed();
  }
  SetAllocationFailureForTest(nullptr);
  EXPECT_EQ(PrepareRun(), 1);
  EXPECT_EQ(gArraysAllocated, 1);
}

TEST_F(ModelTest, GridLargerThanMemoryIsRefusedBeforeAllocating) {
  const double physical =
      static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE));
  // 32767 time lines of 32767 nodes need about 100 GB.
  if (physical > 90e9) GTEST_SKIP() << "this machine has room for the largest grid";
  gParams.nx = 32766;
  gParams.dt = 100;
  gParams.end_of_tms = 32766 * 100;
  EXPECT_EQ(PrepareRun(), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].caption, "Out of Memory");
  EXPECT_NE(boxes_.boxes()[0].text.find("model arrays"), std::string::npos);
  ExpectEverythingFreed();
}

// The check compares with what this process may still take, not with the
// machine's total: the refusal names both figures and the limit that gave
// the smaller one, then what to reduce.
TEST_F(ModelTest, GridLargerThanTheAvailableMemoryIsRefusedNamingBothFigures) {
  SetMemoryRoomForTest({1.5e6, "MemAvailable"});
  EXPECT_EQ(PrepareRun(), 0);  // the default grid needs some 4 MB
  SetMemoryRoomForTest({});
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  const std::string& text = boxes_.boxes()[0].text;
  EXPECT_NE(text.find(" MB needed; 1.5 MB available, MemAvailable)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Reduce nx or the number of time lines"), std::string::npos) << text;
  ExpectEverythingFreed();
  EXPECT_EQ(PrepareRun(), 1);  // the real figures again
}

TEST(MemoryRoom, FiguresOfMeminfoAndCgroupFiles) {
  EXPECT_DOUBLE_EQ(MemAvailableOf("MemTotal:       24000000 kB\nMemFree:  100 kB\n"
                                  "MemAvailable:    3000000 kB\n"),
                   3000000.0 * 1024);
  EXPECT_EQ(MemAvailableOf("MemTotal: 1 kB\n"), 0.0);
  EXPECT_EQ(CgroupRoomOf("max\n", "123\n"), 0.0);         // no limit
  EXPECT_EQ(CgroupRoomOf("", ""), 0.0);                     // no file
  EXPECT_EQ(CgroupRoomOf("9223372036854771712\n", "5"), 0.0);  // v1's "no limit"
  EXPECT_EQ(CgroupRoomOf("1000000\n", "400000\n"), 600000.0);
  EXPECT_EQ(CgroupRoomOf("1000\n", "5000\n"), 1.0);        // over the limit: no room
}

// A process limit (ulimit -v) is one of the limits: in a child under
// RLIMIT_AS, the room is what the limit leaves.
TEST(MemoryRoom, AnAddressSpaceLimitCounts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space beyond any small limit";
#else
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    std::string status;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0) status = line + 7;
      std::fclose(f);
    }
    const double used = std::strtod(status.c_str(), nullptr) * 1024;
    limit.rlim_cur = static_cast<rlim_t>(used + 64e6);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const MemoryRoom room = AvailableMemory();
    _exit(std::strcmp(room.limit, "RLIMIT_AS") == 0 && room.bytes > 32e6 && room.bytes < 80e6 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
