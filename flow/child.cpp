// The child runs through posix_spawnp with its output on one pipe; the
// parent polls the pipe so that a cancel is seen within a tenth of a second
// even while the child prints nothing.
#include "flow/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

extern char** environ;

namespace {

constexpr int kPollMs = 100;
constexpr int kTailLines = 40;
constexpr auto kTermGrace = std::chrono::seconds(5);  // SIGTERM, then SIGKILL

// The caller's environment with each NAME=VALUE of extra in place of NAME.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : extra) {
      size_t eq = x.find('=');
      if (entry.compare(0, eq + 1, x, 0, eq + 1) == 0) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

int WaitFor(pid_t pid, int options, int* status) {
  for (;;) {
    pid_t r = waitpid(pid, status, options);
    if (r >= 0) return r;
    if (errno != EINTR) return -1;
  }
}

// SIGTERM, a grace period for flow to close its files, then SIGKILL; the
// child is reaped in every case.
void EndChild(pid_t pid, int* status) {
  kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + kTermGrace;
  while (std::chrono::steady_clock::now() < until) {
    if (WaitFor(pid, WNOHANG, status) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  WaitFor(pid, 0, status);
}

struct LineSplitter {
  FlowLineHandler onLine;
  void* context;
  std::string pending;
  std::deque<std::string> tail;

  void emit(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (onLine) onLine(line.c_str(), context);
    tail.push_back(std::move(line));
    if (tail.size() > kTailLines) tail.pop_front();
  }
  void feed(const char* data, size_t n) {
    pending.append(data, n);
    size_t start = 0, nl;
    while ((nl = pending.find('\n', start)) != std::string::npos) {
      emit(pending.substr(start, nl - start));
      start = nl + 1;
    }
    pending.erase(0, start);
  }
  void finish() {
    if (!pending.empty()) emit(pending);
    pending.clear();
  }
};

}  // namespace

void RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
              FlowLineHandler onLine, void* context, const std::atomic<int>* cancel,
              ChildOutcome& outcome) {
  outcome = ChildOutcome{};
  if (argv.empty()) {
    outcome.startError = EINVAL;
    return;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.startError = errno;
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  std::vector<std::string> args(argv);
  std::vector<std::string> env = ChildEnvironment(extraEnvironment);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    outcome.startError = rc;
    return;
  }
  outcome.started = 1;

  LineSplitter lines{onLine, context, {}, {}};
  char buffer[4096];
  int status = 0, reaped = 0;
  for (;;) {
    if (cancel && cancel->load()) {
      EndChild(pid, &status);
      reaped = 1;
      outcome.cancelled = 1;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int ready = poll(&p, 1, kPollMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // end of output: the child has closed it (or ended)
    lines.feed(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  lines.finish();
  // A child that closed its output may still be ending: wait, still
  // heeding the cancel flag.
  while (!reaped) {
    int r = WaitFor(pid, WNOHANG, &status);
    if (r != 0) break;
    if (cancel && cancel->load()) {
      EndChild(pid, &status);
      outcome.cancelled = 1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  for (const std::string& line : lines.tail) outcome.tail += line + "\n";
}
