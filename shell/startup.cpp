// Start-up: the platform services, the resources, window creation and the
// message loop.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include "display/liveplot.h"
#include "display/render.h"
#include "display/view.h"
#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "params/loadset.h"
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

// The parameter file named on the command line (a file manager opening a
// .tpf with the program): applied as the dialog's Load... and OK would
// apply it, with the same boxes when it does not load. Qt's own options
// have been taken out of the arguments already.
QByteArray ParameterFileArgument(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (!arguments[i].startsWith(QLatin1Char('-'))) return QFile::encodeName(arguments[i]);
  return {};
}

}  // namespace

void OpenParameterFileArgument(const QStringList& arguments) {
  const QByteArray path = ParameterFileArgument(arguments);
  if (path.isEmpty()) return;
  if (LoadParameterSet(path.constData())) ResetView();
  RefreshPicture();
}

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
  gSectionDataFileName[0] = '\0';
}

int TarnekMain(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarnek"));
  app.setWindowIcon(MakeProgramIcon());
  InstallQtServices();
  RegisterShellResources();
  auto* window = new MainWindow;
  InstallShellSignalHandlers(&app);
  window->show();
  window->activateWindow();
  const QStringList arguments = app.arguments();
  QTimer::singleShot(0, window, [arguments] { OpenParameterFileArgument(arguments); });
  // In one pass of the event loop, so that no run starts before it is done;
  // the first run's steps then make none of it.
  QTimer::singleShot(0, window, [] { PrepareLivePlotCaption(); });
  const int code = app.exec();
  // A run still going ends here, before the process does, so that no
  // thread outlives the objects it uses.
  if (gRunState != RunIdle) Stop();
  WaitForRunThread();
  return code;
}
