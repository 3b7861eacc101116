// Worker slots: where members run. A local slot is a pair of processes on
// this machine, a supervisor and the runner it forks; the runner keeps the
// model's program-wide state for itself and runs one member at a time, and
// when a member kills it the supervisor reports the signal and forks a
// fresh runner. The coordinator talks to a local slot over two pipes and to
// a remote slot (an MPI rank, ensemble/mpi.h) by messages; both carry the
// same messages.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

enum MessageKind : uint32_t {
  MessageAssign = 1,  // coordinator -> worker: run member
  MessageResult = 2,  // worker -> coordinator: the row tail of member
  MessageFailed = 3,  // worker -> coordinator: the runner died running member; payload says how
  MessageStop = 4,    // coordinator -> worker: no more members
};

struct Message {
  uint32_t kind = 0;
  int64_t member = -1;
  std::string payload;
};

// The largest payload: a message fits in one atomic pipe write.
constexpr size_t kMaxPayload = 3800;

struct WorkerSlot {
  int toWorker = -1;     // write end of the pipe to the runner
  int fromWorker = -1;   // read end of the pipe from the runner and supervisor
  pid_t supervisor = -1;
  int rank = -1;         // MPI rank of a remote slot; -1 for a local one
  int64_t member = -1;   // the member it runs, -1 when idle
  int64_t next = -1;     // a local slot's next member, already in its pipe; -1 for none
  int alive = 0;
  int broken = 0;        // a local slot whose pipe to its runner failed: no more members, its end awaited
  int delivered = 0;     // 1 once a message came from it
};

// What a runner does with a member: the row tail (RunMember).
using MemberRunner = std::string (*)(int64_t member);
// Runs in the runner once after it is forked (loads the base).
using RunnerStart = int (*)();

// Forks a helper process of the coordinator: in its own process group,
// ended with the coordinator, with every descriptor above stderr closed
// but keepA and keepB. The child's 0, the child's pid, or -1 (errno set).
pid_t ForkHelperProcess(int keepA, int keepB);

// Forks a local slot. 1 on success, else 0 after a box.
int StartLocalSlot(WorkerSlot& slot, MemberRunner run, RunnerStart start);
// Sends a message to a local slot; 1 on success.
int SendToSlot(const WorkerSlot& slot, const Message& message);
// Reads one message from fd (blocking); 0 at the end of the pipe.
int ReadMessage(int fd, Message& message);
int WriteMessage(int fd, const Message& message);
// Ends a local slot: closes its pipes and reaps its supervisor.
void StopLocalSlot(WorkerSlot& slot);
// Kills a local slot's processes at once (the coordinator is interrupted).
void KillLocalSlot(WorkerSlot& slot);
// Ends (or kills) many local slots at once: every runner is told (its pipe
// closed) or killed, and all of them wind down together while the caller
// goes on; ReapLocalSlots then waits for each.
void ReleaseLocalSlots(std::vector<WorkerSlot*>& slots, int kill);
void ReapLocalSlots(std::vector<WorkerSlot*>& slots);

// "signal 11 (Segmentation fault)"
std::string DescribeSignal(int signal);
