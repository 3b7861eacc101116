// Members that the model refuses or that crash their worker are recorded,
// and the others go on; the coordinator and the worker slots run in this
// process (so the sanitizer builds cover them).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/member.h"
#include "ensemble/results.h"
#include "ensemble/workers.h"
#include "tests/support/ensemble_run.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdisk.h"

namespace {

std::string Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  return path;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An empty folder of this process's own, tarnek_ensemble_<name>_<pid>.
std::string FreshFolder(const std::string& name) {
  const std::string dir = testing::TempDir() + "/tarnek_ensemble_" + name + "_" + std::to_string(getpid());
  std::system(("rm -rf " + dir).c_str());
  mkdir(dir.c_str(), 0777);
  return dir;
}

// members.csv of an uninterrupted run of plan into out; empty when the run
// failed or lacks rows.
std::vector<std::string> WholeRun(const std::string& plan, const std::string& out, int jobs, size_t members) {
  if (RunEnsembleInProcess(plan, out, jobs) != 0) return {};
  std::vector<std::string> rows = Lines(out + "/members.csv");
  return rows.size() == members + 1 ? rows : std::vector<std::string>{};
}

void AbortOnMember3(int64_t member) {
  if (member == 3) std::abort();
}

TEST(EnsembleMembers, RefusedAndCrashedMembersAreRecordedAndTheOthersGoOn) {
  const std::string dir = FreshFolder("members");
  Write(dir + "/sets.csv",
        "amplitude_sl,well1,well2,well3,end_of_tms\n"
        "5,50,56,63,200000\n"
        "12,50,56,63,200000\n"   // the wave base leaves the grid
        "5,60,56,63,200000\n"    // wells out of order
        "5,50,56,63,200000\n"    // crashes its worker (the test hook)
        "4,50,56,63,200000\n"
        "5,50,56,63,0\n");       // no time step at all: every metric but the counts empty
  const std::string plan = Write(dir + "/plan.toml", "sampling = \"table\"\ntable = \"sets.csv\"\n");
  SetMemberTestHook(AbortOnMember3);
  ASSERT_EQ(RunEnsembleInProcess(plan, dir + "/out", 2), 0);
  SetMemberTestHook(nullptr);

  const std::vector<std::string> rows = Lines(dir + "/out/members.csv");
  ASSERT_EQ(rows.size(), 7u);
  auto status = [&](size_t member) { return SplitCsvLine(rows[member + 1])[6]; };
  EXPECT_EQ(status(0), "done");
  EXPECT_EQ(status(1),
            "refused: Wavebase outside simulation grid! Please adjust simulation parameters. "
            "You''l need at least 106 gridcells.");
  EXPECT_EQ(status(2), "refused: well position must be left,middle,right");
  EXPECT_EQ(status(3), "failed: signal 6 (Aborted)");
  EXPECT_EQ(status(4), "done");
  EXPECT_EQ(status(5), "done");
  EXPECT_EQ(rows[3].substr(rows[3].find(",\"refused")), ",\"refused: well position must be left,middle,right\",,,,,,,,,,,");
  EXPECT_EQ(rows[4], "3,5,50,56,63,200000,failed: signal 6 (Aborted),,,,,,,,,,,");
  EXPECT_EQ(rows[6].substr(rows[6].find(",done")), ",done,,0,0,,,,,0,0,,0");
  // Two runs with one worker and with two give the same file.
  SetMemberTestHook(AbortOnMember3);
  ASSERT_EQ(RunEnsembleInProcess(plan, dir + "/one", 1), 0);
  SetMemberTestHook(nullptr);
  EXPECT_EQ(Lines(dir + "/one/members.csv"), rows);
}

TEST(EnsembleMembers, AnExistingEnsembleIsNotOverwrittenAndAnotherPlansIsNotResumed) {
  const std::string dir = FreshFolder("guard");
  const std::string first = Write(dir + "/a.toml",
                                  "members = 3\nseed = 1\n[parameters]\nminimum_ss = { min = 0.01, max = 0.03 }\n"
                                  "end_of_tms = [100000]\n");
  const std::string second = Write(dir + "/b.toml",
                                   "members = 3\nseed = 2\n[parameters]\nminimum_ss = { min = 0.01, max = 0.03 }\n"
                                   "end_of_tms = [100000]\n");
  ASSERT_EQ(RunEnsembleInProcess(first, dir + "/out", 2), 0);
  MessageBoxRecorder boxes;
  EXPECT_EQ(RunEnsembleInProcess(first, dir + "/out", 2), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("exists already: run with --resume"), std::string::npos);
  boxes.clear();
  EnsembleOptions options;
  options.planFile = second.c_str();
  options.outDir = dir + "/out";
  options.resume = 1;
  options.quiet = 1;
  int argc = 0;
  char** argv = nullptr;
  EXPECT_EQ(RunEnsemble(options, &argc, &argv), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("line 2: the member's values differ from this plan's"), std::string::npos)
      << boxes.boxes()[0].text;
  // A resume of the finished ensemble runs nothing and rewrites the same files.
  const std::vector<std::string> before = Lines(dir + "/out/members.csv");
  options.planFile = first.c_str();
  EXPECT_EQ(RunEnsemble(options, &argc, &argv), 0);
  EXPECT_EQ(Lines(dir + "/out/members.csv"), before);
}

// The members the runners take, one id a line (the runners are forked
// processes: they append to a file).
std::string gRanFile;
void RecordMemberRun(int64_t member) {
  if (std::FILE* f = std::fopen(gRanFile.c_str(), "a")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(member));
    std::fclose(f);
  }
}
std::vector<int> MembersRun() {
  std::vector<int> ids;
  for (const std::string& line : Lines(gRanFile)) ids.push_back(std::stoi(line));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// What a machine that went down while rows were appended can leave in
// members.csv: the last row cut short, zeros in place of a block that never
// reached the disk (inside the file or past its last row). --resume trusts
// only whole rows, runs the others' members again and ends with the file an
// uninterrupted run writes.
TEST(EnsembleMembers, ResumeDropsRowsThatACrashLeftTornAndRunsTheirMembersAgain) {
  const std::string dir = FreshFolder("torn");
  const std::string plan = Write(dir + "/plan.toml",
                                 "members = 6\nseed = 5\n[parameters]\nminimum_ss = { min = 0.01, max = 0.03 }\n"
                                 "amplitude_sl = { min = 2.0, max = 6.0 }\nend_of_tms = [100000]\n");
  const std::vector<std::string> whole = WholeRun(plan, dir + "/whole", 2, 6);
  ASSERT_EQ(whole.size(), 7u);
  std::ifstream sensitivityIn(dir + "/whole/sensitivity.csv");
  const std::string sensitivity((std::istreambuf_iterator<char>(sensitivityIn)), std::istreambuf_iterator<char>());
  auto row = [&](int member) { return whole[static_cast<size_t>(member) + 1] + "\n"; };
  const std::string zeros(300, '\0');

  struct Case {
    const char* what;
    std::string text;            // members.csv as the crash left it
    std::vector<int> rerun;      // the members the resume runs
    const char* note;            // the warning's line list, "" for none
  };
  const Case cases[] = {
      {"last row cut short", whole[0] + "\n" + row(3) + row(0) + row(1) + row(4).substr(0, 12), {2, 4, 5}, ""},
      {"a block of zeros over the end of one row and the start of the next",
       whole[0] + "\n" + row(0) + row(1).substr(0, 9) + zeros + row(2).substr(6) + row(3) + row(4) + row(5),
       {1, 2}, "(line 3)"},
      {"zeros past the last row", whole[0] + "\n" + row(5) + row(0) + row(2) + zeros, {1, 3, 4}, ""},
      {"a block of zeros over the header and the start of the first row",
       zeros + row(0).substr(20) + row(1) + row(2), {0, 3, 4, 5}, "(line 1)"},
      {"zeros in the last metric of one row and in the status of another, line ends kept",
       whole[0] + "\n" + row(0).replace(row(0).size() - 3, 2, 2, '\0') + row(1) + row(2) +
           row(3).replace(row(3).find(",done") + 3, 2, 2, '\0') + row(4),
       {0, 3, 5}, "(lines 2, 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir + "/resumed";
    std::system(("rm -rf " + out).c_str());
    mkdir(out.c_str(), 0777);
    Write(out + "/members.csv", c.text);
    gRanFile = dir + "/ran.txt";
    std::remove(gRanFile.c_str());
    SetMemberTestHook(RecordMemberRun);
    MessageBoxRecorder boxes;
    EXPECT_EQ(RunEnsembleInProcess(plan, out, 2, 1), 0);
    SetMemberTestHook(nullptr);
    EXPECT_EQ(MembersRun(), c.rerun);
    EXPECT_EQ(Lines(out + "/members.csv"), whole);
    std::ifstream in(out + "/sensitivity.csv");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), sensitivity);
    if (*c.note) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_NE(boxes.boxes()[0].text.find(std::string("damaged rows left out ") + c.note), std::string::npos)
          << boxes.boxes()[0].text;
    } else {
      EXPECT_TRUE(boxes.boxes().empty());
    }
  }
  std::system(("rm -rf " + dir).c_str());
}

// The slot that is to get this member is ended first, both its processes
// gone, so that sending the member finds no reader: a slot lost just as its
// row arrived.
int64_t gEndSlotBefore = -1;
void EndSlotBeforeMember(pid_t supervisor, int64_t member) {
  if (member != gEndSlotBefore) return;
  gEndSlotBefore = -1;
  const std::string self = std::to_string(supervisor);
  std::ifstream children("/proc/" + self + "/task/" + self + "/children");
  std::vector<pid_t> runners;
  for (pid_t pid; children >> pid;) runners.push_back(pid);
  kill(-supervisor, SIGKILL);
  kill(supervisor, SIGKILL);
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(supervisor), &info, WEXITED | WNOWAIT);  // left for the coordinator to reap
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (pid_t runner : runners) {
    for (;;) {  // gone, or a zombie: its pipes are closed either way
      std::ifstream stat("/proc/" + std::to_string(runner) + "/stat");
      std::string text;
      std::getline(stat, text);
      const size_t close = text.rfind(')');
      if (!stat || close == std::string::npos || text.compare(close + 2, 1, "Z") == 0) break;
      if (std::chrono::steady_clock::now() > limit) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// A slot whose processes are gone when it is sent a member: the member goes
// to a new slot, so that even a lone worker finishes the ensemble; the
// member the lost slot had in hand fails as a lost worker.
TEST(EnsembleMembers, ASlotLostWhenItIsSentAMemberIsReplaced) {
  const std::string dir = FreshFolder("lostslot");
  const std::string plan = Write(dir + "/plan.toml",
                                 "members = 6\nseed = 7\n[parameters]\nminimum_ss = { min = 0.01, max = 0.03 }\n"
                                 "end_of_tms = [100000]\n");
  const std::vector<std::string> whole = WholeRun(plan, dir + "/whole", 1, 6);
  ASSERT_EQ(whole.size(), 7u);
  struct Case {
    const char* what;
    int64_t member;  // the member whose sending finds the slot gone
    int failed;      // the member the slot had in hand, -1 for none
  };
  // With one worker a slot has its next member in its pipe while more than
  // two wait: member 1 is sent while member 0 runs; member 5 to an idle slot.
  const Case cases[] = {
      {"sent to an idle slot, after its row", 5, -1},
      {"sent as the next member while one runs", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir + "/out" + std::to_string(c.member);
    gEndSlotBefore = c.member;
    SetAssignmentTestHook(EndSlotBeforeMember);
    MessageBoxRecorder boxes;
    EXPECT_EQ(RunEnsembleInProcess(plan, out, 1), 0);
    SetAssignmentTestHook(nullptr);
    EXPECT_EQ(gEndSlotBefore, -1) << "the hook never met the member";
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    const std::vector<std::string> rows = Lines(out + "/members.csv");
    ASSERT_EQ(rows.size(), whole.size());
    for (size_t i = 1; i < rows.size(); ++i) {
      if (static_cast<int>(i) - 1 != c.failed) {
        EXPECT_EQ(rows[i], whole[i]);
        continue;
      }
      EXPECT_EQ(SplitCsvLine(rows[i])[3], "failed: worker lost, signal 9 (Killed)") << rows[i];
    }
  }
  std::system(("rm -rf " + dir).c_str());
}

// The rows are written on a thread of their own: a row that cannot be
// written (the disk is full) still ends the ensemble with the error, and
// what reached the file is whole rows (a torn last one at most).
TEST(EnsembleMembers, ARowThatCannotBeWrittenEndsTheEnsembleWithTheError) {
  ScratchDisk disk(16 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string dir = FreshFolder("fulldisk");
  const std::string plan =
      Write(dir + "/plan.toml", "members = 3000\n[parameters]\nphase_ss = [0.0]\nend_of_tms = [0]\n");
  MessageBoxRecorder boxes;
  EXPECT_EQ(RunEnsembleInProcess(plan, disk.file("out"), 3), 1);
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes()[0].text, "Cannot append to members.csv: No space left on device");
  const std::vector<std::string> rows = Lines(disk.file("out/members.csv"));
  ASSERT_GT(rows.size(), 2u);
  EXPECT_LT(rows.size(), 3001u);
  const size_t fields = SplitCsvLine(rows[0]).size();
  for (size_t i = 1; i + 1 < rows.size(); ++i) EXPECT_EQ(SplitCsvLine(rows[i]).size(), fields) << rows[i];
  std::system(("rm -rf " + dir).c_str());
}

std::string QuickRow(int64_t member) { return "done " + std::to_string(member); }

// The supervisor's runner (its only child), waited for while a fresh one
// is forked; -1 when none came within ten seconds.
pid_t RunnerOf(pid_t supervisor) {
  const std::string id = std::to_string(supervisor);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    pid_t pid = -1;
    if (children >> pid) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < limit);
  return -1;
}

// The slot's answer for member, 0 when none came within ten seconds. A
// runner killed after its row but before it cleared its member reports
// that member late: such reports for earlier members are passed over.
int AnswerFor(const WorkerSlot& slot, int64_t member, Message& message) {
  for (;;) {
    pollfd p{slot.fromWorker, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1 || !ReadMessage(slot.fromWorker, message)) return 0;
    if (message.member >= member) return message.member == member;
  }
}

// A runner waiting in its pipe is killed just as its member arrives: the
// kernel hands it the member, and it dies before it starts. The member is
// still answered, failed with the signal or run by the fresh runner; lost,
// it left the slot waiting for its row forever. (A runner that gets the
// CPU late may take the member after that one before it dies: that one
// fails then.)
TEST(EnsembleSlots, ARunnerKilledAsItTakesAMemberStillAnswersForIt) {
  struct Case {
    int signal;
    const char* failure;
  };
  const Case cases[] = {{SIGKILL, "signal 9 (Killed)"}, {SIGSEGV, "signal 11 (Segmentation fault)"}};
  signal(SIGPIPE, SIG_IGN);  // a slot gone by a fault fails its send here, as in the coordinator
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    WorkerSlot slot;
    ASSERT_TRUE(StartLocalSlot(slot, QuickRow, nullptr));
    // Its row, or the signal's failure (a sanitizer's handler ends a
    // runner hit by SIGSEGV with an error status).
    auto expectAnswer = [&](int64_t member) {
      Message answer;
      ASSERT_TRUE(AnswerFor(slot, member, answer)) << "member " << member << " was lost with its runner";
      if (answer.kind == MessageFailed && answer.payload.rfind("exit status ", 0) == 0) return;
      EXPECT_EQ(answer.payload, answer.kind == MessageResult ? QuickRow(member) : c.failure);
    };
    Message assign;
    assign.kind = MessageAssign;
    for (int64_t member = 0; member < 40 && !HasFatalFailure(); member += 2) {
      assign.member = member;
      ASSERT_TRUE(SendToSlot(slot, assign));
      expectAnswer(member);
      const pid_t runner = RunnerOf(slot.supervisor);
      ASSERT_GT(runner, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // back in its pipe
      assign.member = member + 1;
      ASSERT_TRUE(SendToSlot(slot, assign));
      kill(runner, c.signal);
      expectAnswer(member + 1);
    }
    StopLocalSlot(slot);
  }
}

// A runner killed as it starts, every time (it can never take a member):
// its slot ends as one that cannot start (exit status 3) after a bounded
// number of tries; its supervisor used to fork runners for ever.
int DieAtStart() {
  kill(getpid(), SIGKILL);
  return 1;
}

TEST(EnsembleSlots, RunnersThatDieAsTheyStartEndTheirSlot) {
  WorkerSlot slot;
  ASSERT_TRUE(StartLocalSlot(slot, QuickRow, DieAtStart));
  pollfd p{slot.fromWorker, POLLIN, 0};
  const int ended = poll(&p, 1, 60000) == 1;
  if (!ended) KillLocalSlot(slot);
  ASSERT_TRUE(ended) << "the supervisor still forks runners after a minute";
  Message message;
  EXPECT_EQ(ReadMessage(slot.fromWorker, message), 0) << "a report for member " << message.member;
  int status = 0;
  ASSERT_EQ(waitpid(slot.supervisor, &status, 0), slot.supervisor);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
  close(slot.toWorker);
  close(slot.fromWorker);
}

}  // namespace
