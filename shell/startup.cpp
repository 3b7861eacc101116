// Start-up: the platform services, the resources, window creation and the
// message loop.
#include <QApplication>

#include "display/view.h"
#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "platform/qt/dialog_qt.h"
#include "platform/qt/screen_qt.h"
#include "platform/qt/services_qt.h"
#include "shell/artwork.h"
#include "shell/mainwindow.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "wells/wells.h"

namespace {

void InstallQtServices() {
  InstallQtMessageBoxes();
  InstallQtFileDialogs();
  InstallQtWindowServices();
  InstallQtDialogBackend();
  InstallQtScreenServices();
}

}  // namespace

void SetWindowDefaults() {
  SetViewWindowDefaults();  // margins, property, wells, grid, layout, centre node, mouse mode
  gWellsImported = 0;
  gRunState = RunIdle;
  gSimDone = 0;
  gDelay = 0;
  gFileName[0] = '\0';
  gImexFileName[0] = '\0';
  gPictureFileName[0] = '\0';
  gEclipseFileName[0] = '\0';
  wavebase = 20.0;
}

int TarnekMain(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarnek"));
  app.setWindowIcon(MakeProgramIcon());
  InstallQtServices();
  RegisterShellResources();
  auto* window = new MainWindow;
  window->show();
  window->activateWindow();
  const int code = app.exec();
  // A run still going ends here, before the process does, so that no
  // thread outlives the objects it uses.
  if (gRunState != RunIdle) Stop();
  WaitForRunThread();
  return code;
}
