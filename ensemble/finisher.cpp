#include "ensemble/finisher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "ensemble/charts.h"
#include "ensemble/results.h"
#include "ensemble/workers.h"
#include "platform/msgbox.h"
#include "platform/qt/picture_qt.h"

namespace {

constexpr char kFollow = 'f', kGo = 'g';  // the bytes the coordinator sends
constexpr int kFollowMs = 20;             // how often the growing members.csv is read

// What the finisher has read of the appended members.csv while the members
// ran: its rows, and the metrics of the done ones.
struct FollowedRows {
  int fd = -1;  // the file, once the coordinator has it open for appending
  int ok = 1;   // 0: read the file whole at the end instead
  MembersLines lines;
  std::map<int64_t, std::string> rows;
  std::map<int64_t, std::vector<double>> done;
};

int Quiet(WindowHandle, const char*, const char*, int) { return IdOk; }

// Takes what was appended since the last call. A box it would show waits
// for the whole file's reading at the end, which shows it.
void FollowRows(FollowedRows& f, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample) {
  if (f.fd < 0 || !f.ok) return;
  const MessageBoxHandler previous = SetMessageBoxHandler(Quiet);
  std::vector<int64_t> added;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(f.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) f.ok = 0;
    if (n <= 0) break;
    if (!TakeMembersLines(f.lines, plan, sample, buffer, static_cast<size_t>(n), f.rows, &added)) {
      f.ok = 0;
      break;
    }
  }
  SetMessageBoxHandler(previous);
  std::vector<double> metrics;
  for (int64_t id : added)
    if (DoneRowMetrics(plan, f.rows[id], metrics)) f.done.emplace(id, metrics);
}

int WriteFromMembersFile(const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                         const std::string& outDir) {
  InstallQtPictureSurface();
  std::map<int64_t, std::string> rows;
  return ReadMembersFile(outDir + "/members.csv", plan, sample, rows) &&
         WriteSummaryFiles(plan, CollectDoneMembers(plan, rows, sample), outDir);
}

// Every row is in the file now: the rest of it read, the files written.
int WriteFromFollowedRows(FollowedRows& f, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                          const std::string& outDir) {
  FollowRows(f, plan, sample);
  if (f.fd < 0 || !f.ok) return WriteFromMembersFile(plan, sample, outDir);
  ReportDamagedLines(f.lines);
  return WriteSummaryFiles(plan, DoneMembersOf(f.done, sample), outDir);
}

[[noreturn]] void FinisherLoop(int go, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                               const std::string& outDir) {
  InstallQtPictureSurface();
  PrepareEnsembleCharts(plan);
  FollowedRows followed;
  for (;;) {
    pollfd p{go, POLLIN, 0};
    const int ready = poll(&p, 1, followed.fd >= 0 ? kFollowMs : -1);
    if (ready == 0) FollowRows(followed, plan, sample);
    if (ready <= 0) continue;
    char byte = 0;
    const ssize_t n = read(go, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) _exit(0);  // cancelled
    if (byte == kGo) break;
    if (byte == kFollow && followed.fd < 0) {
      const std::string path = outDir + "/members.csv";
      followed.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      StartMembersLines(followed.lines, plan, path);
    }
  }
  _exit(WriteFromFollowedRows(followed, plan, sample, outDir) ? 0 : 1);
}

int WaitForFinisher(Finisher& finisher) {
  int status = 0;
  while (waitpid(finisher.pid, &status, 0) < 0 && errno == EINTR) {
  }
  finisher = Finisher{};
  return status;
}

int SendToFinisher(Finisher& finisher, char byte) {
  ssize_t n;
  while ((n = write(finisher.go, &byte, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

}  // namespace

void StartFinisher(Finisher& finisher, const EnsemblePlan& plan,
                   const std::vector<std::vector<double>>& sample, const std::string& outDir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = ForkHelperProcess(fds[0], fds[0]);
  if (pid == 0) FinisherLoop(fds[0], plan, sample, outDir);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return;
  }
  finisher.pid = pid;
  finisher.go = fds[1];
}

void FollowMembersFile(Finisher& finisher) {
  if (finisher.pid >= 0) SendToFinisher(finisher, kFollow);
}

int StartFinisherFiles(Finisher& finisher) {
  if (finisher.pid < 0) return 0;
  const int started = SendToFinisher(finisher, kGo);
  close(finisher.go);
  finisher.go = -1;
  if (!started) WaitForFinisher(finisher);  // it is gone: the files are written here
  return started;
}

int FinishFiles(Finisher& finisher, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                const std::string& outDir) {
  if (finisher.pid < 0) return WriteFromMembersFile(plan, sample, outDir);
  const int status = WaitForFinisher(finisher);
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0;  // a failure has its box already
  const std::string text = "The sensitivities and charts were not written: their process ended by " +
                           DescribeSignal(WTERMSIG(status));
  ShowMessageBox(nullptr, text.c_str(), "tarnek-ensemble", MbOk | MbIconError);
  return 0;
}

void CancelFinisher(Finisher& finisher) {
  if (finisher.pid < 0) return;
  if (finisher.go >= 0) close(finisher.go);
  WaitForFinisher(finisher);
}
