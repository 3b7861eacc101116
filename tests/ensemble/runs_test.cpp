// The real program: local workers and MPI ranks give the same files, a
// member equals a plain batch run of its parameters, and a killed ensemble
// resumed ends with the files of an uninterrupted one.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/textfile.h"

extern char** environ;

namespace {

std::string Program(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? path : "";
}

std::string Read(const std::string& path) { return ReadWholeFile(path); }

std::string Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  return path;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == ',') f.emplace_back();
    else f.back().push_back(c);
  }
  return f;
}

// What each started program was, for a message when it does not end.
std::map<pid_t, std::string> gStarted;
// The running test's folder: every process of its programs names it.
std::string gTestDir;

// Starts argv (no shell) in a process group of its own, with no input;
// stderr goes to errFile.
pid_t Start(std::vector<std::string> args, const std::string& errFile) {
  std::vector<char*> argv;
  std::string line;
  for (std::string& a : args) {
    argv.push_back(a.data());
    line += (line.empty() ? "" : " ") + a;
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) gStarted[pid] = line;
  return pid;
}

struct Process {
  pid_t pid = 0, parent = 0;
  std::string cmdline;  // its words, one space apart
  std::string state;    // state, parent and group as /proc shows them
};

// Every process whose command line holds text.
std::vector<Process> ProcessesNaming(const std::string& text) {
  std::vector<Process> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    Process p;
    p.cmdline = Read("/proc/" + name + "/cmdline");
    std::replace(p.cmdline.begin(), p.cmdline.end(), '\0', ' ');
    if (text.empty() || p.cmdline.find(text) == std::string::npos) continue;
    const std::string stat = Read("/proc/" + name + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    p.pid = static_cast<pid_t>(std::stoi(name));
    p.state = stat.substr(close + 2, 16);
    std::sscanf(stat.c_str() + close + 2, "%*c %d", &p.parent);
    found.push_back(p);
  }
  return found;
}

// The processes of the ensemble program (argv[0], not mpirun that started
// it) whose command line holds text, with their parents.
std::map<pid_t, pid_t> ProcessesWith(const std::string& text) {
  std::map<pid_t, pid_t> found;
  for (const Process& p : ProcessesNaming(text))
    if (p.cmdline.substr(0, p.cmdline.find(' ')).ends_with("tarnek-ensemble")) found[p.pid] = p.parent;
  return found;
}

// What each of the processes does: its state and what each of its
// threads waits in, two lines a process.
std::string ProcessWaits(const std::vector<Process>& processes) {
  std::string report;
  for (const Process& p : processes) {
    report += "  " + std::to_string(p.pid) + " " + p.state + " " + p.cmdline.substr(0, 80) + "\n    waits in:";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(p.pid) + "/task", error))
      report += " " + Read(task.path().string() + "/wchan");
    report += "\n";
  }
  return report;
}

// The longest a program of these tests may take: far beyond a run on a
// loaded machine, far below the test's own time limit. One that has not
// ended by then fails the test with what its processes wait in, and is
// ended with all of them.
constexpr auto kProgramDeadline = std::chrono::seconds(150);

// Kills a started program with every process of the test's (helpers and
// MPI ranks are in groups of their own), and reaps it.
void EndProgram(pid_t pid) {
  kill(-pid, SIGKILL);
  for (const Process& p : ProcessesNaming(gTestDir)) kill(p.pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  gStarted.erase(pid);
}

int Wait(pid_t pid) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      const std::vector<Process> processes = ProcessesNaming(gTestDir);
      ADD_FAILURE() << "\"" << gStarted[pid] << "\" did not end within " << kProgramDeadline.count()
                    << " s; its processes:\n" << ProcessWaits(processes);
      EndProgram(pid);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  gStarted.erase(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& args, const std::string& errFile = "/dev/null") {
  const pid_t pid = Start(args, errFile);
  return pid < 0 ? -1 : Wait(pid);
}

int CountLines(const std::string& path) {
  const std::string text = Read(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A runner: a process of the ensemble whose parent and grandparent are too
// (coordinator or rank, supervisor, runner).
pid_t FindRunner(const std::string& text) {
  const std::map<pid_t, pid_t> p = ProcessesWith(text);
  for (const auto& [pid, parent] : p) {
    const auto up = p.find(parent);
    if (up != p.end() && p.count(up->second)) return pid;
  }
  return -1;
}

class EnsembleRuns : public testing::Test {
 protected:
  void SetUp() override {
    ensemble_ = Program("TARNEK_ENSEMBLE");
    batch_ = Program("TARNEK_BATCH");
    ASSERT_FALSE(ensemble_.empty());
    // Per process: other checkouts may run the same tests at the same time.
    dir_ = testing::TempDir() + "/tarnek_ensemble_runs_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf " + dir_).c_str());
    mkdir(dir_.c_str(), 0777);
    gTestDir = dir_;
  }
  void TearDown() override {
    if (!HasFailure()) std::system(("rm -rf " + dir_).c_str());
  }
  std::string Plan(int members, const std::string& outputs = "") {
    return Write(dir_ + "/plan.toml", "members = " + std::to_string(members) +
                                          "\nseed = 42\n[parameters]\n"
                                          "amplitude_sl = { min = 2.0, max = 6.0 }\n"
                                          "minimum_ss = { min = 0.01, max = 0.04 }\n"
                                          "dy = { min = 0.45, max = 0.6 }\n"
                                          "wavelength_sl = [250000, 500000, 1000000]\n" + outputs);
  }
  std::string ensemble_, batch_, dir_;
};

TEST_F(EnsembleRuns, JobsAndMpiRanksGiveTheSameMembersAndAMemberEqualsABatchRun) {
  const std::string plan = Plan(40, "[outputs]\nparameters = true\n");
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/one", "--jobs", "1", "--quiet"}), 0);
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/three", "--jobs", "3", "--quiet"}), 0);
  const std::string members = Read(dir_ + "/one/members.csv");
  ASSERT_EQ(CountLines(dir_ + "/one/members.csv"), 41);
  EXPECT_EQ(Read(dir_ + "/three/members.csv"), members);
  EXPECT_EQ(Read(dir_ + "/three/sensitivity.csv"), Read(dir_ + "/one/sensitivity.csv"));
  EXPECT_EQ(Read(dir_ + "/three/tornado.svg"), Read(dir_ + "/one/tornado.svg"));

  if (access("/usr/bin/mpirun", X_OK) == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    const std::string err = dir_ + "/mpi.err";
    ASSERT_EQ(RunProgram({"mpirun", "-n", "4", "--oversubscribe", ensemble_, plan, "--out", dir_ + "/mpi", "--quiet"}, err), 0)
        << Read(err);
    EXPECT_EQ(Read(dir_ + "/mpi/members.csv"), members);
    EXPECT_EQ(Read(dir_ + "/mpi/tornado.png"), Read(dir_ + "/one/tornado.png"));
  }

  // The first done member again, through tarnek-batch and its cells table;
  // the figures recomputed here from the table's cells.
  std::istringstream rows(members);
  std::string header, row;
  std::getline(rows, header);
  std::vector<std::string> fields;
  while (std::getline(rows, row)) {
    fields = Split(row);
    if (fields[5] == "done") break;
  }
  ASSERT_EQ(fields[5], "done");
  char folder[32];
  std::snprintf(folder, sizeof folder, "/one/members/%05d", std::atoi(fields[0].c_str()));
  const std::string cells = dir_ + "/cells.csv";
  ASSERT_EQ(RunProgram({batch_, "--quiet", "--params", dir_ + folder + "/parameters.tpf", "--cells", cells}), 0);
  std::ifstream table(cells);
  std::string line;
  std::getline(table, line);
  double gross = 0, net = 0, poro = 0, perm = 0, pore = 0, netPore = 0;
  while (std::getline(table, line)) {
    const std::vector<std::string> c = Split(line);
    const double t = std::stod(c[3]), phi = std::stod(c[7]);
    if (std::stoi(c[0]) == 0 || !(t >= 1e-5) || !(phi > 0)) continue;  // the base layer and empty cells
    gross += t;
    pore += t * 50 * phi;
    if (std::stod(c[5]) < 62.5) continue;  // net: sand
    net += t;
    poro += t * phi;
    perm += t * std::stod(c[8]);
    netPore += t * 50 * phi;
  }
  // The table prints 17 digits; the sums run in another order than the
  // summary's, which weights by volume: equal to some units in the 13th digit.
  auto near = [](const std::string& field, double expected) {
    EXPECT_NEAR(std::stod(field), expected, 1e-12 * std::abs(expected)) << field;
  };
  near(fields[6], net / gross);
  near(fields[7], pore);
  near(fields[8], netPore);
  near(fields[9], poro / net);
  near(fields[11], perm / net);
}

TEST_F(EnsembleRuns, AKilledEnsembleResumedEndsWithTheFilesOfAnUninterruptedOne) {
  const std::string plan = Plan(200);
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/whole", "--jobs", "4", "--quiet"}), 0);
  const char* const outputs[] = {"members.csv", "sensitivity.csv", "tornado.png", "tornado.svg", "scatter.png",
                                 "scatter.svg"};
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    const std::string out = dir_ + "/cut" + std::to_string(signal), err = out + ".err";
    const pid_t pid = Start({ensemble_, plan, "--out", out, "--jobs", "2", "--quiet"}, err);
    ASSERT_GT(pid, 0);
    // Wait for some members, then the signal; a fast machine may finish first.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CountLines(out + "/members.csv") < 30 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, signal);
    const int status = Wait(pid);
    const int rows = CountLines(out + "/members.csv") - 1;
    if (status == 0) {
      std::fprintf(stderr, "finished before the signal\n");
    } else {
      EXPECT_EQ(status, 128 + signal) << Read(err);
      EXPECT_LT(rows, 200);
      if (signal == SIGTERM) {
        EXPECT_NE(Read(err).find("run again with --resume"), std::string::npos) << Read(err);
      }
    }
    EXPECT_NE(RunProgram({ensemble_, plan, "--out", out, "--jobs", "2", "--quiet"}), 0);  // no overwrite without --resume
    ASSERT_EQ(RunProgram({ensemble_, plan, "--out", out, "--jobs", "3", "--quiet", "--resume"}, err), 0) << Read(err);
    for (const char* file : outputs) EXPECT_EQ(Read(out + "/" + file), Read(dir_ + "/whole/" + file)) << file;
    // No worker outlives its coordinator.
    EXPECT_NE(RunProgram({"pgrep", "-f", out}), 0);
  }
}

TEST_F(EnsembleRuns, ThePicturesAreReadByAnIndependentReader) {
  const std::string plan = Plan(12, "[outputs]\npictures = [\"png\"]\ncells = true\nnetcdf = true\n");
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/out", "--quiet"}), 0);
  if (access("/usr/bin/identify", X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string info = dir_ + "/identify.txt";
  for (const char* picture : {"tornado.png", "tornado.svg", "scatter.png", "scatter.svg"}) {
    SCOPED_TRACE(picture);
    const pid_t pid = Start({"sh", "-c", "identify -format '%m %w %h\\n' " + dir_ + "/out/" + picture + " > " + info}, "/dev/null");
    ASSERT_EQ(Wait(pid), 0);
    const std::string text = Read(info);
    EXPECT_NE(text.find(" 1000 "), std::string::npos) << text;
  }
  // The members' own pictures and cells tables, one of each per done member.
  const std::string members = Read(dir_ + "/out/members.csv");
  size_t done = 0;
  for (size_t at = members.find(",done,"); at != std::string::npos; at = members.find(",done,", at + 1)) ++done;
  ASSERT_GT(done, 0u);
  const pid_t pid = Start({"sh", "-c", "identify -format '%m\\n' " + dir_ + "/out/members/*/section.png > " + info +
                                           "; ls " + dir_ + "/out/members/*/cells.csv >> " + info +
                                           "; for f in " + dir_ + "/out/members/*/section.nc; do ncdump -h $f | head -1; done >> " + info},
                          "/dev/null");
  ASSERT_EQ(Wait(pid), 0);
  const std::string text = Read(info);
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), 3 * done) << text;
  EXPECT_NE(text.find("netcdf section {"), std::string::npos) << text;
  EXPECT_EQ(text.find("PNG\nPNG"), 0u) << text;
}

TEST_F(EnsembleRuns, CurvesAreChosenFromAListAndAMemberWithACurveEqualsABatchRun) {
  const char* source = std::getenv("TARNEK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string examples = std::string(source) + "/examples/";
  Write(dir_ + "/glacial.csv", Read(examples + "glacial-sawtooth.csv"));
  Write(dir_ + "/rise.csv", Read(examples + "steady-rise.csv"));
  const std::string plan = Write(dir_ + "/curves.toml",
                                 "members = 4\nseed = 5\n[parameters]\n"
                                 "sea_level_curve = [\"glacial.csv\", \"rise.csv\"]\n"
                                 "minimum_ss = { min = 0.015, max = 0.03 }\n"
                                 "[outputs]\nparameters = true\n");
  const std::string err = dir_ + "/err.txt";
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/out", "--quiet"}, err), 0) << Read(err);
  std::istringstream rows(Read(dir_ + "/out/members.csv"));
  std::string header, row;
  std::getline(rows, header);
  EXPECT_EQ(header.substr(0, 41), "member,sea_level_curve,minimum_ss,status,");
  std::multiset<std::string> curves;
  std::vector<std::string> last;
  while (std::getline(rows, row)) {
    last = Split(row);
    ASSERT_EQ(last[3], "done") << row;
    curves.insert(last[1]);
  }
  // A Latin hypercube over a list of two: two members each.
  EXPECT_EQ(curves, (std::multiset<std::string>{"glacial.csv", "glacial.csv", "rise.csv", "rise.csv"}));
  char folder[32];
  std::snprintf(folder, sizeof folder, "/out/members/%05d", std::atoi(last[0].c_str()));
  const std::string parameters = Read(dir_ + folder + "/parameters.tpf");
  const size_t curveLine = parameters.find("sea-level curve: /");
  ASSERT_NE(curveLine, std::string::npos) << parameters;
  EXPECT_EQ(parameters.find("/" + last[1] + "\n", curveLine), parameters.find('\n', curveLine) - last[1].size() - 1);
  // tarnek-batch loads the curve the parameter file names: the same section.
  const std::string cells = dir_ + "/cells.csv";
  ASSERT_EQ(RunProgram({batch_, "--quiet", "--params", dir_ + folder + "/parameters.tpf", "--cells", cells}), 0);
  std::ifstream table(cells);
  std::string line;
  std::getline(table, line);
  double gross = 0, net = 0;
  while (std::getline(table, line)) {
    const std::vector<std::string> c = Split(line);
    const double t = std::stod(c[3]);
    if (std::stoi(c[0]) == 0 || !(t >= 1e-5) || !(std::stod(c[7]) > 0)) continue;
    gross += t;
    if (std::stod(c[5]) >= 62.5) net += t;
  }
  EXPECT_NEAR(std::stod(last[4]), net / gross, 1e-12);  // 17 digits, sums in another order, as above
}

TEST_F(EnsembleRuns, AnOpmFlowRunPerMemberGivesFoptAndTheRecoveryFactor) {
  if (access("/usr/bin/flow", X_OK) != 0) GTEST_SKIP() << "OPM Flow is not installed";
  const std::string plan = Write(dir_ + "/flow.toml",
                                 "members = 2\nseed = 5\nflow = true\nmetric = \"recovery_factor\"\nflow_time_limit = 120\n"
                                 "[parameters]\nminimum_ss = { min = 0.018, max = 0.022 }\n");
  const std::string err = dir_ + "/err.txt";
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/out", "--quiet"}, err), 0) << Read(err);
  std::istringstream rows(Read(dir_ + "/out/members.csv"));
  std::string header, row;
  std::getline(rows, header);
  EXPECT_EQ(header.substr(header.size() - 21), ",fopt,recovery_factor");
  int members = 0;
  while (std::getline(rows, row)) {
    const std::vector<std::string> f = Split(row);
    ASSERT_EQ(f[2], "done") << row;
    const double fopt = std::stod(f[f.size() - 2]), recovery = std::stod(f.back());
    EXPECT_GT(fopt, 0) << row;
    EXPECT_GT(recovery, 0) << row;
    EXPECT_LT(recovery, 1) << row;
    char folder[40];
    std::snprintf(folder, sizeof folder, "/out/members/%05d/flow/SECTION.SMSPEC", std::atoi(f[0].c_str()));
    struct stat st {};
    EXPECT_EQ(stat((dir_ + folder).c_str(), &st), 0) << folder;
    ++members;
  }
  EXPECT_EQ(members, 2);
  EXPECT_NE(Read(dir_ + "/out/tornado.svg").find("Sensitivity of recovery factor"), std::string::npos);
}

TEST_F(EnsembleRuns, AFlowRunPastTheTimeLimitIsEndedAndRecorded) {
  // A stand-in for flow that never finishes.
  const std::string stand = Write(dir_ + "/slow-flow", "#!/bin/sh\nsleep 120\n");
  chmod(stand.c_str(), 0755);
  const std::string plan = Write(dir_ + "/slow.toml",
                                 "members = 1\nflow = true\nflow_time_limit = 1\n"
                                 "[parameters]\nminimum_ss = [0.02]\n");
  setenv("TARNEK_FLOW", stand.c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const int status = RunProgram({ensemble_, plan, "--out", dir_ + "/out", "--quiet"});
  unsetenv("TARNEK_FLOW");
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  const std::string members = Read(dir_ + "/out/members.csv");
  EXPECT_NE(members.find("\n0,0.02,failed: flow: ended at the time limit of 1 s,"), std::string::npos) << members;
}

// A runner killed from outside fails the member it ran; a supervisor killed
// (its runner dies with it) fails that member as a lost worker, and the
// member already waiting in the slot's pipe runs elsewhere. Every other row
// is that of the whole run.
TEST_F(EnsembleRuns, AWorkerKilledByASignalFailsItsMemberAndTheOthersGoOn) {
  const std::string plan = Plan(200);
  ASSERT_EQ(RunProgram({ensemble_, plan, "--out", dir_ + "/whole", "--quiet"}), 0);
  std::istringstream whole(Read(dir_ + "/whole/members.csv"));
  std::vector<std::string> expected;
  for (std::string line; std::getline(whole, line);) expected.push_back(line);
  setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  struct Case {
    int mpi;
    int supervisor;  // 1: kill the runner's supervisor, 0: the runner
    int signal;
    const char* status;
  };
  const Case cases[] = {
      {0, 0, SIGSEGV, "failed: signal 11 (Segmentation fault)"},
      {1, 0, SIGSEGV, "failed: signal 11 (Segmentation fault)"},
      {0, 1, SIGKILL, "failed: worker lost"},
      {1, 1, SIGKILL, "failed: worker lost"},
  };
  for (const Case& c : cases) {
    if (c.mpi && access("/usr/bin/mpirun", X_OK) != 0) continue;
    const std::string what = std::string(c.mpi ? "mpirun -n 2" : "--jobs 2") + (c.supervisor ? ", supervisor" : ", runner");
    SCOPED_TRACE(what);
    const std::string out = dir_ + "/crash" + std::to_string(c.mpi) + std::to_string(c.supervisor), err = out + ".err";
    std::vector<std::string> args = {ensemble_, plan, "--out", out, "--quiet"};
    if (c.mpi) args.insert(args.begin(), {"mpirun", "-n", "2", "--oversubscribe"});
    else args.insert(args.end(), {"--jobs", "2"});
    const pid_t pid = Start(args, err);
    ASSERT_GT(pid, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t runner = -1;
    while (std::chrono::steady_clock::now() < limit) {
      if (CountLines(out + "/members.csv") >= 20 && (runner = FindRunner(out)) > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (runner <= 0) EndProgram(pid);
    ASSERT_GT(runner, 0);
    // The supervisor as it is now: a runner that has just ended has none.
    const std::map<pid_t, pid_t> now = ProcessesWith(out);
    const auto up = now.find(runner);
    const pid_t target = !c.supervisor ? runner : up != now.end() ? up->second : -1;
    if (target > 1) kill(target, c.signal);
    else ADD_FAILURE() << "the runner " << runner << " ended before its supervisor was found";
    ASSERT_EQ(Wait(pid), 0) << Read(err);
    std::istringstream rows(Read(out + "/members.csv"));
    std::vector<std::string> got;
    for (std::string line; std::getline(rows, line);) got.push_back(line);
    ASSERT_EQ(got.size(), expected.size());
    // The member it ran failed (none when the signal met a runner between
    // two members, or a slot just as its row arrived); no member is missing.
    int failed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] == expected[i]) continue;
      ++failed;
      EXPECT_NE(got[i].find(c.status), std::string::npos) << got[i];
    }
    EXPECT_LE(failed, 1);
    std::fprintf(stderr, "%s: %d member failed\n", what.c_str(), failed);
  }
}

}  // namespace
