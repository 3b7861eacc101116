// The coordinator: hands out one member at a time to whichever slot is
// free, writes each result to members.csv as it arrives (appended and
// flushed, so a kill loses only the members in flight), and at the end
// sorts the file by member and writes the sensitivities and pictures. The
// same loop serves local slots (pipes) and MPI ranks (messages).
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include "ensemble/ensemble.h"
#include "ensemble/finisher.h"
#include "ensemble/member.h"
#include "files/textfile.h"
#include "ensemble/metrics.h"
#include "ensemble/mpi.h"
#include "ensemble/plan.h"
#include "ensemble/results.h"
#include "ensemble/workers.h"
#include "model/parallel.h"
#include "model/runcontrol.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "platform/msgbox.h"

namespace {

volatile sig_atomic_t gInterrupt = 0;
void (*gAssignmentHook)(pid_t, int64_t) = nullptr;
constexpr const char* kWorkerLost = "worker lost";  // a slot's supervisor went away
constexpr double kSyncInterval = 1.0;               // seconds between syncs of members.csv
void OnInterrupt(int signal) { gInterrupt = signal; }

// What the runners need, set before any slot is forked.
const EnsemblePlan* gPlan = nullptr;
std::vector<std::vector<double>> gSample;
std::string gOutDir;

std::string RunPlannedMember(int64_t member) {
  return RunMember(*gPlan, member, gSample[static_cast<size_t>(member)], gOutDir);
}
// A runner allocates and frees the model's arrays for every member. By
// default the allocator returns large blocks to the kernel at once, so each
// member faulted its pages in anew (a third of its time, more under load as
// the runners queued in the kernel's page allocator); kept in the heap, the
// next member reuses them.
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);   // blocks below 32 MiB from the heap
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // give back only a free top above 256 MiB
}

int StartRunner() {
  KeepFreedMemory();
  SetPropertyPass(ComputeColumnsProperties);
  InstallQtPictureSurface();
  SetWorkerThreadLimit(1);  // one member per core already
  return LoadEnsembleBase(*gPlan);
}

int Report(const std::string& text) {
  ShowMessageBox(nullptr, text.c_str(), "tarnek-ensemble", MbOk | MbIconError);
  return 0;
}

int Silent(WindowHandle, const char*, const char*, int) { return IdOk; }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting poll returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Members done, refused and failed, the rate and the time left, redrawn in
// place on a terminal at most ten times a second.
struct Progress {
  int64_t total = 0;  // members to run in this sitting
  int64_t done = 0, refused = 0, failed = 0;
  double start = 0, shown = 0;
  int terminal = 0;

  int64_t Count() const { return done + refused + failed; }
  void Show(int last) {
    const double now = Seconds();
    if (!terminal || (!last && now - shown < 0.1)) return;
    shown = now;
    const double rate = static_cast<double>(Count()) / std::max(now - start, 1e-9);
    const double left = rate > 0 ? static_cast<double>(total - Count()) / rate : 0;
    std::fprintf(stderr, "\r%lld/%lld members: %lld done, %lld refused, %lld failed, %.1f members/s, %d:%02d left  ",
                 static_cast<long long>(Count()), static_cast<long long>(total), static_cast<long long>(done),
                 static_cast<long long>(refused), static_cast<long long>(failed), rate,
                 static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
  }
};

// members.csv's rows are written by a thread of their own and reach the
// disk at most a second after they were appended: a machine that goes down
// loses at most the last second's rows (a torn last row is dropped by
// --resume). Neither the sync nor a write that waits for a busy disk's
// journal (milliseconds at a time) holds up the hand-out of members.
struct RowSync {
  int fd = -1;
  std::mutex mutex;
  std::condition_variable changed;  // rows queued or written, or stop
  std::string queued;               // rows not written yet, whole
  uint64_t queuedRows = 0, writtenRows = 0;
  int unsynced = 0;                 // rows written since the last sync
  int error = 0;                    // errno of a failed write: no more rows are written
  bool stop = false;
  std::thread thread;
};

// Appends all of bytes to fd: 0, or the errno of the write that failed
// (a disk that fills up takes a part first).
int AppendBytes(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the queued rows, one write for all (whole rows, O_APPEND), and
// syncs once a second when rows were written.
void RowSyncLoop(RowSync& sync) {
  using Clock = std::chrono::steady_clock;
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSyncInterval));
  std::unique_lock<std::mutex> lock(sync.mutex);
  auto nextSync = Clock::now() + interval;
  for (;;) {
    sync.changed.wait_until(lock, nextSync, [&] { return sync.stop || !sync.queued.empty(); });
    if (!sync.queued.empty()) {
      std::string rows;
      rows.swap(sync.queued);
      const uint64_t upTo = sync.queuedRows;
      lock.unlock();  // rows are queued meanwhile
      const int failed = sync.error ? 0 : AppendBytes(sync.fd, rows);
      lock.lock();
      if (failed && !sync.error) sync.error = failed;
      sync.writtenRows = upTo;
      sync.unsynced = 1;
      sync.changed.notify_all();
      continue;
    }
    if (sync.stop) break;
    if (Clock::now() >= nextSync) {
      if (sync.unsynced) {
        sync.unsynced = 0;
        lock.unlock();  // the coordinator may queue rows or say stop while the disk is busy
        fdatasync(sync.fd);
        lock.lock();
      }
      nextSync = Clock::now() + interval;
    }
  }
}

void StartRowSync(RowSync& sync, int fd) {
  sync.fd = fd;
  // The thread takes no interrupt: they wake the coordinator's poll.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, s);
  pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  sync.thread = std::thread([&sync] { RowSyncLoop(sync); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Appends a row to fd: queued for the thread, or written here while there
// is none (as the slots are forked). 0 with errno set when a write failed.
int QueueRow(RowSync& sync, int fd, const std::string& line) {
  if (!sync.thread.joinable()) {
    const int failed = AppendBytes(fd, line);
    sync.unsynced = 1;
    errno = failed;
    return failed == 0;
  }
  {
    std::lock_guard<std::mutex> lock(sync.mutex);
    if (sync.error) {
      errno = sync.error;
      return 0;
    }
    sync.queued += line;
    ++sync.queuedRows;
  }
  sync.changed.notify_all();
  return 1;
}

// Waits until every queued row is in the file; 0 with errno set when a
// write failed.
int DrainRows(RowSync& sync) {
  if (!sync.thread.joinable()) return 1;
  std::unique_lock<std::mutex> lock(sync.mutex);
  sync.changed.wait(lock, [&] { return sync.writtenRows == sync.queuedRows; });
  if (sync.error) errno = sync.error;
  return sync.error == 0;
}

// Tells the thread to end once the queued rows are written; JoinRowSync
// waits for it.
void EndRowSync(RowSync& sync) {
  if (!sync.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(sync.mutex);
    sync.stop = true;
  }
  sync.changed.notify_all();
}

// Waits for the thread, then syncs what is left when finalSync is 1.
void JoinRowSync(RowSync& sync, int finalSync) {
  EndRowSync(sync);
  if (sync.thread.joinable()) sync.thread.join();
  if (finalSync && sync.unsynced && sync.fd >= 0) fdatasync(sync.fd);
  sync.unsynced = 0;
}

struct Coordinator {
  const EnsemblePlan& plan;
  std::vector<WorkerSlot> slots;
  std::deque<int64_t> queue;
  std::map<int64_t, std::string> rows;
  int members = -1;  // members.csv, open for appending
  RowSync sync;       // its periodic sync to disk
  int remote = 0;    // 1 when some slots are MPI ranks
  Progress progress;
  Finisher finisher;  // writes sensitivity.csv and the charts at the end
};

int SendAssignment(const WorkerSlot& slot, int64_t member) {
  Message m;
  m.kind = MessageAssign;
  m.member = member;
  if (slot.rank >= 0) return SendMpiMessage(slot.rank, m);
  if (gAssignmentHook) gAssignmentHook(slot.supervisor, member);
  return SendToSlot(slot, m);
}

// Sends member (the slot's member or its next) from the queue's front; when
// that fails, the member goes back to the queue. A local slot whose pipe
// failed (its processes are gone, perhaps just after its last row) takes no
// more members: its end is read from its other pipe, and a new slot takes
// its place there. An MPI rank that cannot be reached is dropped.
void SendFromQueue(Coordinator& c, WorkerSlot& slot, int64_t& member) {
  member = c.queue.front();
  c.queue.pop_front();
  if (SendAssignment(slot, member)) return;
  c.queue.push_front(member);
  member = -1;
  if (slot.rank >= 0) {
    slot.alive = 0;
    return;
  }
  close(slot.toWorker);
  slot.toWorker = -1;
  slot.broken = 1;
}

// Gives a slot without a member the next one. A local slot also gets the
// member after that into its pipe while many remain, so that its runner
// starts it the moment it sends a row; near the end members go one at a
// time, and a slow member holds up nobody. MPI ranks get one at a time.
void Assign(Coordinator& c, WorkerSlot& slot) {
  if (slot.broken || !slot.alive) return;
  if (slot.member < 0 && !c.queue.empty()) SendFromQueue(c, slot, slot.member);
  if (slot.broken || !slot.alive) return;
  if (slot.rank < 0 && slot.member >= 0 && slot.next < 0 && c.queue.size() > 2 * c.slots.size())
    SendFromQueue(c, slot, slot.next);
}

// The slot's member has its row: the next one in its pipe moves up.
void MemberFinished(WorkerSlot& slot) {
  slot.member = slot.next;
  slot.next = -1;
}

int AppendRow(Coordinator& c, int64_t member, const std::string& tail) {
  const std::string row = MemberRowHead(c.plan, member, gSample[static_cast<size_t>(member)]) + "," + tail;
  c.rows[member] = row;
  const std::string line = row + "\n";
  const char* status = tail.c_str();
  if (std::strncmp(status, "done", 4) == 0) ++c.progress.done;
  else if (std::strncmp(status, "refused", 7) == 0 || std::strncmp(status, "\"refused", 8) == 0)
    ++c.progress.refused;
  else ++c.progress.failed;
  c.progress.Show(0);
  return QueueRow(c.sync, c.members, line);
}

std::string FailedTail(const EnsemblePlan& plan, const std::string& how) {
  std::string tail = CsvField("failed: " + how);
  for (size_t k = 0; k < MetricNames(plan.flow).size(); ++k) tail += ",";
  return tail;
}

// A runner killed by an interrupt was not the member's fault: it runs again.
int IsInterruptSignal(const std::string& how) {
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    if (how == DescribeSignal(s)) return 1;
  return 0;
}

int HandleMessage(Coordinator& c, WorkerSlot& slot, const Message& m) {
  const int64_t member = slot.member;
  slot.delivered = 1;
  // Only the member the slot runs counts: a runner that died just after
  // writing its row is reported too, after the row.
  if (member < 0 || m.member != member) return 1;
  MemberFinished(slot);
  if (m.kind == MessageResult) {
    if (!AppendRow(c, member, m.payload)) return Report("Cannot append to members.csv: " + std::string(std::strerror(errno)));
  } else if (m.kind == MessageFailed) {
    if (IsInterruptSignal(m.payload)) c.queue.push_front(member);
    else if (!AppendRow(c, member, FailedTail(c.plan, m.payload)))
      return Report("Cannot append to members.csv: " + std::string(std::strerror(errno)));
    // A rank whose slot is gone takes no more members (it cannot fork
    // another after MPI_Init).
    if (slot.rank >= 0 && m.payload.rfind(kWorkerLost, 0) == 0) {
      slot.alive = 0;
      return 1;
    }
  }
  Assign(c, slot);
  return 1;
}

// A local slot whose supervisor went away: its member failed, and a new
// slot takes its place where forking is allowed. A slot that ended by
// itself before it ran anything (its runner could not start) is not
// replaced: another would end the same way.
int HandleLostSlot(Coordinator& c, WorkerSlot& slot) {
  const int64_t member = slot.member;
  if (slot.next >= 0) c.queue.push_front(slot.next);  // it never ran
  int status = 0;
  while (waitpid(slot.supervisor, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string how = WIFSIGNALED(status) ? std::string(kWorkerLost) + ", " + DescribeSignal(WTERMSIG(status))
                                              : std::string(kWorkerLost);
  const int replace = member >= 0 || slot.delivered || WIFSIGNALED(status);
  StopLocalSlot(slot);  // its pipes closed (the supervisor is reaped already)
  if (member >= 0 && !AppendRow(c, member, FailedTail(c.plan, how))) return 0;
  if (c.remote || !replace) return 1;  // no fork after MPI_Init: the slot stays gone
  if (!StartLocalSlot(slot, RunPlannedMember, StartRunner)) return 0;
  Assign(c, slot);
  return 1;
}

// A slot that runs a member, or whose end is awaited.
int SlotBusy(const WorkerSlot& s) { return s.alive && (s.member >= 0 || s.broken); }

int Busy(const Coordinator& c) {
  for (const WorkerSlot& s : c.slots)
    if (SlotBusy(s)) return 1;
  return 0;
}

// The pipes of the local slots a message may come from, with the index of
// each one's slot.
void PollBusyLocalSlots(const Coordinator& c, std::vector<pollfd>& fds, std::vector<size_t>& owner) {
  for (size_t i = 0; i < c.slots.size(); ++i)
    if (c.slots[i].rank < 0 && SlotBusy(c.slots[i])) {
      fds.push_back({c.slots[i].fromWorker, POLLIN, 0});
      owner.push_back(i);
    }
}

// Waits for the next message from any slot and handles it. 0 when
// interrupted or when nothing can arrive any more.
int Step(Coordinator& c) {
  std::vector<pollfd> fds;
  std::vector<size_t> owner;
  PollBusyLocalSlots(c, fds, owner);
  int idle = 0;
  for (;;) {
    if (gInterrupt) return 0;
    if (c.remote) {
      Message m;
      int rank = -1;
      if (PollMpiMessage(m, &rank)) {
        for (WorkerSlot& slot : c.slots)
          if (slot.rank == rank) return HandleMessage(c, slot, m);
        continue;
      }
    }
    if (fds.empty() && !c.remote) return 0;
    const int ready = poll(fds.data(), fds.size(), c.remote ? 0 : -1);
    if (ready < 0 && errno != EINTR) return Report("poll: " + std::string(std::strerror(errno)));
    for (size_t k = 0; ready > 0 && k < fds.size(); ++k) {
      if (!fds[k].revents) continue;
      WorkerSlot& slot = c.slots[owner[k]];
      Message m;
      if (ReadMessage(slot.fromWorker, m)) return HandleMessage(c, slot, m);
      return HandleLostSlot(c, slot);
    }
    // Waiting on MPI and pipes at once: spin briefly, then nap 50 us at a
    // time (under 1 % of a default member's run, while rank 0's own
    // worker and the machine's other processes get the core).
    if (c.remote && ++idle > 200) {
      const timespec nap{0, 50000};
      nanosleep(&nap, nullptr);
    }
  }
}

// Handles the messages already there, without waiting: while the later
// slots are forked, the first runners get their next members. 0 when a
// row could not be written.
int ServeWaitingMessages(Coordinator& c) {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<size_t> owner;
    PollBusyLocalSlots(c, fds, owner);
    if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0) return 1;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (!fds[k].revents) continue;
      WorkerSlot& slot = c.slots[owner[k]];
      Message m;
      if (!(ReadMessage(slot.fromWorker, m) ? HandleMessage(c, slot, m) : HandleLostSlot(c, slot))) return 0;
      break;  // the slots have changed: poll them again
    }
  }
}

std::vector<WorkerSlot*> LocalSlots(Coordinator& c) {
  std::vector<WorkerSlot*> local;
  for (WorkerSlot& slot : c.slots)
    if (slot.rank < 0) local.push_back(&slot);
  return local;
}

// Tells every slot that no member is coming (or kills the local ones); the
// local runners end while the coordinator goes on. ReapSlots waits for them.
void ReleaseSlots(Coordinator& c, int kill) {
  // Every rank, also one whose slot was lost: it waits for this message
  // before it ends MPI, and MPI_Finalize waits for every rank.
  for (WorkerSlot& slot : c.slots)
    if (slot.rank >= 0) {
      Message stop;
      stop.kind = MessageStop;
      SendMpiMessage(slot.rank, stop);
    }
  std::vector<WorkerSlot*> local = LocalSlots(c);
  ReleaseLocalSlots(local, kill);
}

void ReapSlots(Coordinator& c) {
  std::vector<WorkerSlot*> local = LocalSlots(c);
  ReapLocalSlots(local);
}

void StopSlots(Coordinator& c, int kill) {
  ReleaseSlots(c, kill);
  ReapSlots(c);
}

// The final files: members.csv sorted by member, and the sensitivities and
// charts, which the finisher makes from the rows meanwhile. The appended
// file is not synced once more: its sorted copy replaces it, synced. The
// runners end while the finisher works.
int WriteFinalFiles(Coordinator& c, const std::string& outDir) {
  // Every row in the file before the finisher reads it to its end.
  if (!DrainRows(c.sync)) {
    const std::string error = std::strerror(errno);
    JoinRowSync(c.sync, 1);
    return Report("Cannot append to members.csv: " + error);
  }
  StartFinisherFiles(c.finisher);
  EndRowSync(c.sync);
  std::string text = MembersHeader(c.plan) + "\n";
  for (const auto& [id, row] : c.rows) text += row + "\n";
  const int saved = SaveTextFile(outDir + "/members.csv", text);
  ReleaseSlots(c, 0);
  const int finished = FinishFiles(c.finisher, c.plan, gSample, outDir);
  JoinRowSync(c.sync, !saved);
  return finished && saved;
}

int MakeOutputFolder(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
      return Report("Cannot create the folder " + part + ": " + std::strerror(errno));
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Report(dir + " is not a folder");
  return 1;
}

// The sitting's members: for --resume those whose rows the earlier
// members.csv of this plan lacks (a cut-off last line dropped), else all
// of them. Nothing is written yet.
int ReadEarlierRows(Coordinator& c, const EnsembleOptions& options) {
  const std::string path = options.outDir + "/members.csv";
  struct stat st {};
  const int exists = stat(path.c_str(), &st) == 0;
  if (exists && !options.resume)
    return Report(path + " exists already: run with --resume to finish that ensemble, or choose another --out");
  if (!ReadMembersFile(path, c.plan, gSample, c.rows)) return 0;
  for (int64_t i = 0; i < c.plan.members; ++i)
    if (!c.rows.count(i)) c.queue.push_back(i);
  return 1;
}

// members.csv for this sitting's rows: its header and the earlier rows,
// saved whole, then open for appending. A new file is made directly (there
// is nothing to keep, and --resume reads a header cut short as no rows).
int OpenMembersFile(Coordinator& c, const EnsembleOptions& options) {
  const std::string path = options.outDir + "/members.csv";
  std::string text = MembersHeader(c.plan) + "\n";
  for (const auto& [id, row] : c.rows) text += row + "\n";
  c.members = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (c.members >= 0) {
    if (write(c.members, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      Report("Cannot write " + path + ": " + std::strerror(errno));
      close(c.members);
      c.members = -1;
      return 0;
    }
  } else {
    if (errno != EEXIST) return Report("Cannot create " + path + ": " + std::strerror(errno));
    if (!SaveTextFile(path, text)) return 0;
    c.members = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (c.members < 0) return Report("Cannot open " + path + ": " + std::strerror(errno));
  FollowMembersFile(c.finisher);
  return 1;
}

// The ranks above 0: pass members from rank 0 to the local slot and the
// results back, until rank 0 says stop.
int RelayMembers(WorkerSlot& slot) {
  for (;;) {
    Message m;
    if (!ReceiveMpiMessage(0, m) || m.kind != MessageAssign) break;
    Message result;
    int answered = slot.alive && SendToSlot(slot, m);
    // A late report about the member before (its runner died just after
    // its row) is no answer for this one.
    while (answered && (answered = ReadMessage(slot.fromWorker, result)) && result.member != m.member) {
    }
    if (!answered) {
      slot.alive = 0;
      result.kind = MessageFailed;
      result.member = m.member;
      result.payload = kWorkerLost;
    }
    SendMpiMessage(0, result);
  }
  StopLocalSlot(slot);
  FinishMpi();
  return 0;
}

// The members to run in this sitting, before any is handed out.
void StartProgress(Coordinator& c, const EnsembleOptions& options) {
  c.progress.total = static_cast<int64_t>(c.queue.size());
  c.progress.start = Seconds();
  c.progress.terminal = !options.quiet && isatty(fileno(stderr));
}

// After the last member (or an interrupt): the final files, or what the
// user needs to know to resume.
int FinishSitting(Coordinator& c, const EnsembleOptions& options, int interrupted) {
  c.progress.Show(1);
  const int complete = !interrupted && static_cast<int64_t>(c.rows.size()) >= c.plan.members;
  if (!complete) {
    ReleaseSlots(c, interrupted);
    JoinRowSync(c.sync, 1);
  }
  if (interrupted) {
    std::fprintf(stderr,
                 "tarnek-ensemble: interrupted by %s; %zu of %lld members are in %s/members.csv; "
                 "run again with --resume to finish\n",
                 strsignal(interrupted), c.rows.size(), static_cast<long long>(c.plan.members),
                 options.outDir.c_str());
    return 128 + interrupted;
  }
  if (static_cast<int64_t>(c.rows.size()) < c.plan.members)
    return Report("no worker is left; " + std::to_string(c.rows.size()) + " of " +
                  std::to_string(c.plan.members) + " members ran; run again with --resume"), 1;
  const int written = WriteFinalFiles(c, options.outDir);
  if (!written) return 1;
  if (!options.quiet) {
    const double seconds = Seconds() - c.progress.start;
    std::fprintf(stderr, "tarnek-ensemble: %lld members (%lld done, %lld refused, %lld failed) in %.1f s, %.1f members/s; %s\n",
                 static_cast<long long>(c.progress.Count()), static_cast<long long>(c.progress.done),
                 static_cast<long long>(c.progress.refused), static_cast<long long>(c.progress.failed), seconds,
                 static_cast<double>(c.progress.Count()) / std::max(seconds, 1e-9), options.outDir.c_str());
  }
  return 0;
}

// The slots have their first members; members.csv is open.
int Coordinate(Coordinator& c, const EnsembleOptions& options) {
  StartRowSync(c.sync, c.members);
  while (Busy(c))
    if (!Step(c)) break;
  const int interrupted = gInterrupt;
  const int status = FinishSitting(c, options, interrupted);
  close(c.members);
  CancelFinisher(c.finisher);  // when the sitting did not get to the final files
  ReapSlots(c);
  return status;
}

int DefaultJobs() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace

void SetAssignmentTestHook(void (*hook)(pid_t supervisor, int64_t member)) { gAssignmentHook = hook; }

int RunEnsemble(const EnsembleOptions& options, int* argc, char*** argv) {
  gInterrupt = 0;
  const int mpi = LaunchedByMpi();
  const int rank = mpi ? RankFromEnvironment() : 0;
  // Only rank 0 speaks; the others would repeat every message.
  const MessageBoxHandler previous = rank != 0 ? SetMessageBoxHandler(Silent) : nullptr;
  static EnsemblePlan plan;
  if (!ReadEnsemblePlan(options.planFile, plan)) return 1;
  if (mpi && options.jobs) {
    Report("--jobs is for one machine; under mpirun or srun every rank runs one member at a time");
    return 2;
  }
  gPlan = &plan;
  gSample = SampleMembers(plan);
  gOutDir = options.outDir;
  CatchInterrupts();

  Coordinator c{plan, {}, {}, {}, -1, {}, 0, {}, {}};
  if (mpi) {
    // Each rank's slot (and rank 0's finisher) is forked before MPI_Init:
    // MPI never sees a fork.
    if (rank == 0) StartFinisher(c.finisher, plan, gSample, options.outDir);
    WorkerSlot local;
    if (!StartLocalSlot(local, RunPlannedMember, StartRunner)) return CancelFinisher(c.finisher), 1;
    int worldRank = 0, size = 1;
    if (!StartMpi(argc, argv, &worldRank, &size)) return CancelFinisher(c.finisher), Report("MPI_Init failed"), 1;
    if (worldRank != 0) return CancelFinisher(c.finisher), RelayMembers(local);
    c.remote = size > 1;
    c.slots.push_back(local);
    for (int r = 1; r < size; ++r) {
      WorkerSlot slot;
      slot.rank = r;
      slot.alive = 1;
      c.slots.push_back(slot);
    }
    int status = 1;
    if (MakeOutputFolder(options.outDir) && ReadEarlierRows(c, options) && OpenMembersFile(c, options)) {
      StartProgress(c, options);
      for (WorkerSlot& slot : c.slots) Assign(c, slot);
      status = Coordinate(c, options);
    }
    else StopSlots(c, 1), CancelFinisher(c.finisher);
    if (status >= 128) AbortMpi(status);
    FinishMpi();
    if (previous) SetMessageBoxHandler(previous);
    return status;
  }

  if (!MakeOutputFolder(options.outDir) || !ReadEarlierRows(c, options)) return 1;
  StartProgress(c, options);
  int64_t jobs = options.jobs ? options.jobs : DefaultJobs();
  if (jobs > static_cast<int64_t>(c.queue.size())) jobs = static_cast<int64_t>(c.queue.size());
  c.slots.resize(static_cast<size_t>(jobs));
  // A new members.csv is made at once (nothing to sync), and the rows of
  // the first runners are taken while the later slots are forked (1-3 ms
  // each). For --resume, the earlier rows are saved after the forks.
  const int fresh = c.rows.empty();
  if (fresh && !OpenMembersFile(c, options)) return 1;
  // Each slot gets its members as soon as it is forked: the first runners
  // are at work while the others start and the finisher is forked.
  for (WorkerSlot& slot : c.slots) {
    if (!StartLocalSlot(slot, RunPlannedMember, StartRunner) || (fresh && !ServeWaitingMessages(c))) {
      StopSlots(c, 1);
      if (c.members >= 0) close(c.members);
      return 1;
    }
    Assign(c, slot);
  }
  StartFinisher(c.finisher, plan, gSample, options.outDir);
  if (fresh) {
    FollowMembersFile(c.finisher);
  } else if (!OpenMembersFile(c, options)) {
    StopSlots(c, 1);
    CancelFinisher(c.finisher);
    return 1;
  }
  return Coordinate(c, options);
}
