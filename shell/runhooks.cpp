// What a run needs from the window. The live plot draws into gPicture on
// a drawer thread of its own under gPictureLock (display); everything that
// touches widgets — the repaint after each step, the wait cursor, the menu
// update and the final refresh at the end of a run — is queued to the
// user-interface thread, so neither thread waits for it and neither holds
// the picture lock while the window paints.
#include <QCoreApplication>
#include <QThread>

#include "display/livequeue.h"
#include "display/render.h"
#include "display/view.h"
#include "model/runcontrol.h"
#include "platform/qt/picture_qt.h"
#include "platform/qt/services_qt.h"
#include "platform/window.h"
#include "properties/properties.h"
#include "shell/artwork.h"
#include "shell/mainwindow.h"
#include "shell/shell.h"
#include "shell/timing.h"

namespace {

template <typename Work>
void OnUiThread(Work work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(app, work, Qt::QueuedConnection);
}

QCursor ZoomCursorOf(CursorShape shape) {
  return MakeZoomCursor(shape == CursorZoomOut ? kCursorZoomOut : kCursorZoomIn);
}

void CopyToWindow() {
  if (MainWindow* window = TheMainWindow()) window->requestRepaint();
}

void WaitCursor() {
  OnUiThread([] { SetCursorShape(CursorWait); });
}

// Follows the change to idle: the menu, the finished section, and the
// arrow again in place of the wait cursor.
void RunFinished() {
  QCoreApplication* app = QCoreApplication::instance();
  auto finish = [] {
    UpdateRunMenu();
    RefreshPicture();
    RefreshSectionSummaryWindow();
    NoteRunRefreshed();
    SetCursorShape(CursorArrow);
  };
  if (!app) {
    finish();
    return;
  }
  QMetaObject::invokeMethod(app, finish, Qt::QueuedConnection);
}

}  // namespace

void InstallShellHooks() {
  RunHooks hooks{};
  UseQueuedLivePlot(hooks);
  hooks.setWaitCursor = WaitCursor;
  hooks.updateRunMenu = UpdateRunMenu;
  hooks.refreshPicture = RefreshPicture;
  hooks.runFinished = RunFinished;
  SetRunHooks(hooks);
  InstallPropertyPasses();
  InstallQtPictureSurface();
  SetPictureCopyHook(CopyToWindow);
  SetPropertyMenuCheckHook(CheckPropertyMenuItem);
  SetCursorProvider(ZoomCursorOf);
}
