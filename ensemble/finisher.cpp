#include "ensemble/finisher.h"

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

int WriteFromMembersFile(const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                         const std::string& outDir) {
  InstallQtPictureSurface();
  std::map<int64_t, std::string> rows;
  return ReadMembersFile(outDir + "/members.csv", plan, sample, rows) &&
         WriteSummaryFiles(plan, rows, sample, outDir);
}

[[noreturn]] void FinisherLoop(int go, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                               const std::string& outDir) {
  InstallQtPictureSurface();
  PrepareCharts();
  char byte = 0;
  ssize_t n;
  while ((n = read(go, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (n != 1) _exit(0);  // cancelled
  _exit(WriteFromMembersFile(plan, sample, outDir) ? 0 : 1);
}

int WaitForFinisher(Finisher& finisher) {
  int status = 0;
  while (waitpid(finisher.pid, &status, 0) < 0 && errno == EINTR) {
  }
  finisher = Finisher{};
  return status;
}

}  // namespace

void StartFinisher(Finisher& finisher, const EnsemblePlan& plan,
                   const std::vector<std::vector<double>>& sample, const std::string& outDir) {
  int fds[2];
  if (pipe(fds) != 0) return;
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

int StartFinisherFiles(Finisher& finisher) {
  if (finisher.pid < 0) return 0;
  const int started = write(finisher.go, "g", 1) == 1;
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
