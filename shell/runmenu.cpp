// The run commands' menu greying.
#include <QCoreApplication>
#include <QThread>

#include "model/runcontrol.h"
#include "shell/flowsim.h"
#include "shell/resources.h"
#include "shell/shell.h"

namespace {

struct RunMenuRow {
  int state;
  int run, stop, pause, resume, parameters;  // 1 enabled, 0 greyed
};

constexpr RunMenuRow kRunMenu[] = {
    {RunIdle, 1, 0, 0, 0, 1},
    {RunRunning, 0, 1, 1, 0, 0},
    {RunPaused, 0, 1, 0, 1, 0},
};

void ApplyRunMenu() {
  const int state = gRunState.load();
  for (const RunMenuRow& row : kRunMenu) {
    if (row.state != state) continue;
    SetMenuItemEnabled(CmdRun, row.run);
    SetMenuItemEnabled(CmdStop, row.stop);
    SetMenuItemEnabled(CmdPause, row.pause);
    SetMenuItemEnabled(CmdResume, row.resume);
    SetMenuItemEnabled(CmdParameters, row.parameters);
    // Flow runs on a finished section, one flow at a time.
    SetMenuItemEnabled(CmdFlowSimulation,
                       row.state == RunIdle && gSimDone.load() && !FlowSimulationRunning());
  }
  // Any other state leaves the items as they are.
}

}  // namespace

void UpdateRunMenu() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    ApplyRunMenu();
    return;
  }
  QMetaObject::invokeMethod(app, ApplyRunMenu, Qt::QueuedConnection);
}
