#include "ensemble/workers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace {

struct Header {
  uint32_t kind;
  uint32_t length;
  int64_t member;
};

int ReadFully(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 1;
}

// Closes every descriptor above stderr but a and b: the other slots' pipes
// (so that their ends are seen) and whatever the coordinator has open.
void CloseAllBut(int a, int b) {
  const unsigned lo = static_cast<unsigned>(a < b ? a : b), hi = static_cast<unsigned>(a < b ? b : a);
  if (lo > 3) close_range(3, lo - 1, 0);
  if (hi > lo + 1) close_range(lo + 1, hi - 1, 0);
  close_range(hi + 1, ~0u, 0);
}

// The parent's death ends the child too: a killed coordinator leaves no
// runner behind.
void DieWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
}

constexpr int kRunnerCannotStart = 3;  // exit status: the base did not load

// The member a runner works on, in memory the supervisor shares with it:
// the runner reads each assignment's header straight into it, so a member
// the kernel has handed over is there even when the runner is killed before
// its next instruction. Cleared once the row is written: a runner that dies
// while idle has no member to blame (its next one still waits in the pipe).
using TakenMember = Header;

// What a runner shares with its supervisor: the member it took, and how
// many members it answered (a runner that dies having answered none, again
// and again, cannot run at all).
struct RunnerShared {
  TakenMember taken;
  uint64_t answered;
};
constexpr int kMaxIdleDeaths = 100;  // runners in a row that died answering nothing: the slot ends

int64_t TakenAssignment(const TakenMember& taken) {
  return taken.kind == MessageAssign ? taken.member : -1;
}

void RunnerLoop(int in, int out, MemberRunner run, RunnerStart start, RunnerShared* shared) {
  TakenMember* taken = &shared->taken;
  if (start && !start()) _exit(kRunnerCannotStart);
  for (;;) {
    taken->kind = 0;
    // An assignment carries no payload; anything else ends the runner.
    if (!ReadFully(in, taken, sizeof *taken) || taken->kind != MessageAssign || taken->length != 0) break;
    Message result;
    result.kind = MessageResult;
    result.member = taken->member;
    result.payload = run(taken->member);
    if (!WriteMessage(out, result)) _exit(1);
    ++shared->answered;
    taken->kind = 0;
  }
  taken->kind = 0;
  _exit(0);
}

// Forks runners until one ends by itself at the end of its pipe; a runner
// killed by a signal (or ended with an error status, as a sanitizer does
// after a fault) is reported to the coordinator, which knows the member it
// ran. Runners that keep dying before they answer anything (killed as they
// start) end the slot as one that cannot start, rather than being forked
// for ever.
[[noreturn]] void SupervisorLoop(int in, int out, MemberRunner run, RunnerStart start) {
  const pid_t self = getpid();
  void* memory = mmap(nullptr, sizeof(RunnerShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) _exit(1);
  RunnerShared* shared = new (memory) RunnerShared{};
  TakenMember* taken = &shared->taken;
  int idleDeaths = 0;
  for (;;) {
    const uint64_t answered = shared->answered;
    const pid_t runner = fork();
    if (runner < 0) _exit(1);
    if (runner == 0) {
      DieWithParent(self);
      RunnerLoop(in, out, run, start, shared);
    }
    int status = 0;
    while (waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kRunnerCannotStart))
      _exit(WEXITSTATUS(status));
    const int64_t member = TakenAssignment(*taken);
    taken->kind = 0;
    idleDeaths = member < 0 && shared->answered == answered ? idleDeaths + 1 : 0;
    if (idleDeaths >= kMaxIdleDeaths) _exit(kRunnerCannotStart);
    if (member < 0) continue;  // died between members: nothing was lost
    Message failed;
    failed.kind = MessageFailed;
    failed.member = member;
    failed.payload = WIFSIGNALED(status) ? DescribeSignal(WTERMSIG(status))
                                         : "exit status " + std::to_string(WEXITSTATUS(status));
    if (!WriteMessage(out, failed)) _exit(1);
  }
}

}  // namespace

std::string DescribeSignal(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : std::string());
}

int WriteMessage(int fd, const Message& message) {
  const size_t length = message.payload.size() < kMaxPayload ? message.payload.size() : kMaxPayload;
  std::string bytes(sizeof(Header) + length, '\0');
  const Header header{message.kind, static_cast<uint32_t>(length), message.member};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, message.payload.data(), length);
  // One write of at most PIPE_BUF bytes: a runner that dies never leaves
  // half a message in the pipe.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  return 1;
}

int ReadMessage(int fd, Message& message) {
  Header header{};
  if (!ReadFully(fd, &header, sizeof header)) return 0;
  if (header.length > kMaxPayload) return 0;
  message.kind = header.kind;
  message.member = header.member;
  message.payload.assign(header.length, '\0');
  return header.length == 0 || ReadFully(fd, message.payload.data(), header.length);
}

pid_t ForkHelperProcess(int keepA, int keepB) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Its own process group: Ctrl+C in the terminal reaches only the
  // coordinator, which ends its helpers itself.
  setpgid(0, 0);
  DieWithParent(parent);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  CloseAllBut(keepA, keepB);
  return 0;
}

int StartLocalSlot(WorkerSlot& slot, MemberRunner run, RunnerStart start) {
  // Closed on exec: a program a runner starts (flow) never holds the slot's
  // pipes, which would hide the slot's end from the coordinator.
  int down[2], up[2];
  if (pipe2(down, O_CLOEXEC) != 0) goto failed;
  if (pipe2(up, O_CLOEXEC) != 0) {
    close(down[0]);
    close(down[1]);
    goto failed;
  }
  {
    const pid_t pid = ForkHelperProcess(down[0], up[1]);
    if (pid < 0) {
      close(down[0]), close(down[1]), close(up[0]), close(up[1]);
      goto failed;
    }
    if (pid == 0) SupervisorLoop(down[0], up[1], run, start);
    close(down[0]);
    close(up[1]);
    slot.toWorker = down[1];
    slot.fromWorker = up[0];
    slot.supervisor = pid;
    slot.rank = -1;
    slot.member = -1;
    slot.alive = 1;
    return 1;
  }
failed:
  std::string text = std::string("Cannot start a worker process: ") + std::strerror(errno);
  ShowMessageBox(nullptr, text.c_str(), "tarnek-ensemble", MbOk | MbIconError);
  return 0;
}

int SendToSlot(const WorkerSlot& slot, const Message& message) {
  return WriteMessage(slot.toWorker, message);
}

void StopLocalSlot(WorkerSlot& slot) {
  if (slot.supervisor < 0) return;
  if (slot.toWorker >= 0) close(slot.toWorker);  // the runner reads the end of its pipe and ends
  close(slot.fromWorker);
  while (waitpid(slot.supervisor, nullptr, 0) < 0 && errno == EINTR) {
  }
  slot = WorkerSlot{};
}

namespace {

void KillSlotProcesses(const WorkerSlot& slot) {
  kill(-slot.supervisor, SIGKILL);  // the slot's process group: supervisor and runner
  kill(slot.supervisor, SIGKILL);
}

}  // namespace

void KillLocalSlot(WorkerSlot& slot) {
  if (slot.supervisor < 0) return;
  KillSlotProcesses(slot);
  StopLocalSlot(slot);
}

void ReleaseLocalSlots(std::vector<WorkerSlot*>& slots, int kill) {
  for (WorkerSlot* slot : slots) {
    if (slot->supervisor < 0) continue;
    if (kill) KillSlotProcesses(*slot);
    if (slot->toWorker >= 0) close(slot->toWorker);
    slot->toWorker = -1;
  }
}

void ReapLocalSlots(std::vector<WorkerSlot*>& slots) {
  for (WorkerSlot* slot : slots) StopLocalSlot(*slot);
}
