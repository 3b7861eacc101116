// SIGINT, SIGTERM and SIGHUP in the batch tool: the first stops the run at
// its next safe point and aborts the file being written (its temporary is
// removed, the target left alone); the tool then reports and exits with
// 128 + the signal. A second signal ends the process at once, after
// removing every temporary with async-signal-safe calls.
#include <csignal>
#include <unistd.h>

#include "batch/batch.h"
#include "files/atomicsave.h"
#include "model/runcontrol.h"

namespace {

volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) {
  if (gSignal) {
    RemoveAtomicSaveTemporaries();
    static const char text[] = "tarnek-batch: interrupted again: stopped at once, no file half-written\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    _exit(128 + signal);
  }
  gSignal = signal;
  gStopSignal.store(1);
  InterruptAtomicSaves();
}

}  // namespace

void InstallBatchSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int BatchSignal() { return gSignal; }

const char* BatchSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}
