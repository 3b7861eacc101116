// SIGTERM, SIGINT and SIGHUP in the desktop program: the handler only writes
// to a pipe; the user-interface thread reads it, stops a run as the Stop
// command does and quits. A save under way runs on that thread and so ends
// before the quit; a second signal ends the process at once, removing the
// temporaries of unfinished saves (the old files stay as they were).
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "files/atomicsave.h"
#include "model/runcontrol.h"
#include "shell/shell.h"

namespace {

int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) {
  if (gSignal) {
    RemoveAtomicSaveTemporaries();
    _exit(128 + signal);
  }
  gSignal = signal;
  const char byte = 1;
  ssize_t ignored = write(gPipe[1], &byte, 1);
  (void)ignored;
}

void StopAndQuit() {
  char byte = 0;
  while (read(gPipe[0], &byte, 1) > 0) {
  }
  if (gRunState.load() != RunIdle) Stop();
  QCoreApplication::exit(128 + gSignal);
}

}  // namespace

void InstallShellSignalHandlers(QObject* owner) {
  if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [] { StopAndQuit(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}
