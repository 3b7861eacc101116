// The batch tool as a process: every output is tried and a failure ends
// with the list of what was written; a signal during the run or during a
// large cells table leaves no half-written file, says what was finished
// and ends with 128 + the signal. Run in the sanitizer build too, so the
// tool's cells, deck and picture paths run under ASan/UBSan.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fresh_folder.h"
#include "tests/support/scratchdisk.h"

namespace {

struct Result {
  int status = -1;  // exit status, or 128 + signal when killed by one
  std::string err;  // stderr
};

class BatchProcess : public FreshFolderTest {
 protected:
  // Starts the tool with args, stderr to a file; the child's pid.
  pid_t Start(const std::vector<std::string>& args) {
    const std::string errPath = at("stderr.txt");
    pid_t child = fork();
    if (child == 0) {
      int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> argv;
      std::string tool = TARNEK_BATCH;
      argv.push_back(tool.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }

  Result Wait(pid_t child) {
    Result r;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = ReadWholeFile(at("stderr.txt"));
    return r;
  }

  Result Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

  // Waits until a temporary appears in the folder (a save has begun).
  bool WaitForTemporary(int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (CountTemporaries(dir_) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // A parameter file for a larger run: 401 nodes, 801 time lines (a cells
  // table of some 67 MB, written for long enough to be interrupted).
  std::string LargeRun() {
    std::string path = at("large.tpf");
    WriteWholeFile(path,
                   "400\n50\n20\n0.5\n4000000\n5000\n10 200 300\n10\n500000\n0\n5\n1000000\n0\n0\n"
                   "0.02\n0\n-1\n0.345\n");
    return path;
  }

  // Waits until the child has used seconds of processor time.
  static bool WaitForProcessorTime(pid_t child, double seconds) {
    const double ticks = seconds * static_cast<double>(sysconf(_SC_CLK_TCK));
    for (int i = 0; i < 60000; ++i) {
      std::string stat = ReadWholeFile("/proc/" + std::to_string(child) + "/stat");
      size_t close = stat.rfind(')');
      if (close == std::string::npos) return false;
      // Fields after the name: state is 3rd; utime and stime are 14th and 15th.
      std::vector<std::string> fields;
      size_t start = close + 2;
      while (start < stat.size()) {
        size_t end = stat.find(' ', start);
        fields.push_back(stat.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (fields.size() > 12 && std::stod(fields[11]) + std::stod(fields[12]) >= ticks) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// One failing output does not stop the others; the list names each.
TEST_F(BatchProcess, EveryOutputIsTriedAndAFailureEndsWithTheList) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "@x" stands for the file x in the test folder
    int status;
    std::vector<std::string> said;     // lines expected on stderr
    std::vector<std::string> written;  // files that must exist afterwards
  };
  const Case cases[] = {
      {"well file on a full device",
       {"--cells", "@a.csv", "--wells", "/dev/full", "--imex", "@b.dat"},
       1,
       {"--cells @a.csv: written", "--wells /dev/full: FAILED", "--imex @b.dat: written",
        "2 of 3 outputs written", "No space left on device"},
       {"a.csv", "b.dat"}},
      {"deck in a missing folder",
       {"--eclipse", "@none/d.DATA", "--save-params", "@p.tpf", "--picture", "@s.svg"},
       1,
       {"--eclipse @none/d.DATA: FAILED", "--save-params @p.tpf: written", "--picture @s.svg: written",
        "2 of 3 outputs written", "No such file or directory"},
       {"p.tpf", "s.svg"}},
      {"a folder as the cells table",
       {"--cells", "@.", "--wells", "@w.twf", "--picture", "@s.tif", "--eclipse", "@d.DATA"},
       1,
       {"--cells @.: FAILED", "--wells @w.twf: written", "--picture @s.tif: written",
        "--eclipse @d.DATA: written", "3 of 4 outputs written", "Is a directory"},
       {"w.twf", "s.tif", "d.DATA"}},
      {"a refused run writes nothing and says so",
       {"--params", "@missing.tpf", "--cells", "@c.csv"},
       1,
       {"@missing.tpf: No such file or directory", "--cells @c.csv: not written",
        "0 of 1 outputs written"},
       {}},
      {"everything written: no list",
       {"--cells", "@c.csv", "--picture", "@s.png", "--imex", "@i.dat"}, 0, {}, {"c.csv", "s.png", "i.dat"}},
  };
  auto expand = [&](std::string s) {
    for (size_t at_ = s.find('@'); at_ != std::string::npos; at_ = s.find('@'))
      s.replace(at_, 1, dir_ + "/");
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--quiet"};
    for (const std::string& a : c.args) args.push_back(expand(a));
    Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& line : c.said) {
      EXPECT_TRUE(Has(r.err, expand(line))) << expand(line) << "\n" << r.err;
    }
    if (c.said.empty()) {
      EXPECT_FALSE(Has(r.err, "outputs written")) << r.err;
    }
    for (const std::string& file : c.written) {
      EXPECT_EQ(access(at(file).c_str(), F_OK), 0) << file;
    }
    EXPECT_EQ(CountTemporaries(dir_), 0);
  }
}

// A signal while the cells table is written: the old table stays, no
// temporary is left, the tool says what was finished and what not.
TEST_F(BatchProcess, ASignalDuringTheCellsTableKeepsTheOldTable) {
  const std::string params = LargeRun();
  const std::string cells = at("cells.csv");
  ASSERT_EQ(WriteWholeFile(cells, "old table\n"), 1);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    pid_t child = Start({"--quiet", "--params", params, "--cells", cells, "--wells", at("w.twf")});
    ASSERT_TRUE(WaitForTemporary(120)) << "the cells table never began";
    kill(child, signal);
    Result r = Wait(child);
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(ReadWholeFile(cells), "old table\n");
    EXPECT_EQ(CountTemporaries(dir_), 0);
    EXPECT_TRUE(Has(r.err, "while writing --cells " + cells)) << r.err;
    EXPECT_TRUE(Has(r.err, "--cells " + cells + ": not written (interrupted")) << r.err;
    EXPECT_TRUE(Has(r.err, "--wells " + at("w.twf") + ": not written")) << r.err;
    EXPECT_EQ(access(at("w.twf").c_str(), F_OK), -1);
  }
  // Without an old table, no file appears under the final name.
  ASSERT_EQ(unlink(cells.c_str()), 0);
  pid_t child = Start({"--quiet", "--params", params, "--cells", cells});
  ASSERT_TRUE(WaitForTemporary(120));
  kill(child, SIGTERM);
  EXPECT_EQ(Wait(child).status, 143);
  EXPECT_EQ(access(cells.c_str(), F_OK), -1);
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

// A signal during the run stops it at the next time step: nothing is
// written, and the line gives the model time reached.
TEST_F(BatchProcess, ASignalDuringTheRunWritesNothing) {
  const std::string params = at("long.tpf");
  // 1001 nodes and 4001 time lines: most of a second of model work.
  WriteWholeFile(params,
                 "1000\n50\n20\n0.5\n20000000\n5000\n10 200 300\n10\n500000\n0\n5\n1000000\n0\n0\n"
                 "0.02\n0\n-1\n0.345\n");
  pid_t child = Start({"--params", params, "--cells", at("c.csv")});
  // Loading and preparing take a few hundredths of a second of processor
  // time; after 0.15 s the run is going.
  ASSERT_TRUE(WaitForProcessorTime(child, 0.15));
  kill(child, SIGINT);
  Result r = Wait(child);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_TRUE(Has(r.err, "stopped by SIGINT during the run, at model time ")) << r.err;
  EXPECT_TRUE(Has(r.err, "--cells " + at("c.csv") + ": not written")) << r.err;
  EXPECT_EQ(access(at("c.csv").c_str(), F_OK), -1);
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

// On a terminal the cells table of a run shows its bar as the run does;
// written to a file or with --quiet, stderr carries no bar.
TEST_F(BatchProcess, TheCellsTableShowsProgressOnATerminalOnly) {
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string tool = TARNEK_BATCH, cells = at("c.csv"), flag = "--cells";
    char* argv[] = {tool.data(), flag.data(), cells.data(), nullptr};
    execv(tool.c_str(), argv);
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    shown.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_TRUE(Has(shown, "steps")) << shown;
  EXPECT_TRUE(Has(shown, "] 401/401 time lines written")) << shown;  // the default run
  EXPECT_TRUE(Has(shown, "\r[####")) << shown;

  Result r = Run({"--cells", at("c.csv")});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(Has(r.err, "time lines written")) << r.err;
}

}  // namespace
