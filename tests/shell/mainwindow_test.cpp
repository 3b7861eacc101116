// The main window under the offscreen platform: menu states through a run,
// the accelerator rules, the finished and the stopped run, About, the view
// gestures and the exit confirmation. Message boxes are recorded, dialogs
// run on the headless backend.
#include <csignal>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "display/colours.h"
#include "export/capture.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/dialog.h"
#include "platform/qt/screen_qt.h"
#include "platform/qt/services_qt.h"
#include "shell/artwork.h"
#include "shell/mainwindow.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/summarywindow.h"
#include "analysis/summarytext.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdir.h"

namespace {

struct RunMenu {
  int run, stop, pause, resume, parameters;
  bool operator==(const RunMenu&) const = default;
};

RunMenu CurrentRunMenu() {
  return {IsMenuItemEnabled(CmdRun), IsMenuItemEnabled(CmdStop), IsMenuItemEnabled(CmdPause),
          IsMenuItemEnabled(CmdResume), IsMenuItemEnabled(CmdParameters)};
}

constexpr RunMenu kIdleMenu{1, 0, 0, 0, 1};
constexpr RunMenu kRunningMenu{0, 1, 1, 0, 0};
constexpr RunMenu kPausedMenu{0, 1, 0, 1, 0};

char* MenuText(const RunMenu& m) {
  return QTest::toString(QStringLiteral("run %1 stop %2 pause %3 resume %4 parameters %5")
                             .arg(m.run).arg(m.stop).arg(m.pause).arg(m.resume).arg(m.parameters));
}

// The headless dialogs: which template opened, and the texts it showed.
std::vector<int> gDialogsShown;
QString gAboutVersion, gAboutDate;

void RecordDialog(WindowHandle dialog, int templateId) {
  gDialogsShown.push_back(templateId);
  if (templateId == 1) {
    char text[64];
    GetDialogItemText(dialog, 108, text, 63);
    gAboutVersion = text;
    GetDialogItemText(dialog, 110, text, 63);
    gAboutDate = text;
  }
  SendDialogCommand(dialog, IdOkButton);
}

// Counts the copies of the picture to the window (every RefreshPicture).
int gRefreshes = 0;
void CountRefresh() { ++gRefreshes; }

std::set<int> gHeldKeys;
int FakeKeyDown(KeyCode key) { return gHeldKeys.count(key) ? 1 : 0; }

int CountColours(int left, int top, int right, int bottom) {
  std::set<Colour> colours;
  std::lock_guard<std::mutex> lock(gPictureLock);
  gPicture->Flush();
  for (int y = top; y < bottom; y += 2)
    for (int x = left; x < right; x += 2) colours.insert(gPicture->PixelAt(x, y));
  return static_cast<int>(colours.size());
}

int AnyPermeability() {
  for (int f = 0; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n)
      if (gPerm[f][n] != 0.0) return 1;
  return 0;
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

 private:
  MainWindow* window_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  FileDialogScript* files_ = nullptr;

  QWidget* view() { return window_->view(); }

  // Waits (bounded) for the end of the run and its queued menu update.
  bool WaitForIdle(int ms = 60000) {
    return QTest::qWaitFor([] { return gRunState == RunIdle && IsMenuItemEnabled(CmdRun) == 1; }, ms);
  }

  void StopAnyRun() {
    if (gRunState != RunIdle) Stop();
    WaitForRunThread();
    QCoreApplication::processEvents();
    gDelay = 0;
  }

  // A run slow enough to be caught running.
  void StartSlowRun() {
    gDelay = 20;
    gTimePassed = 0;  // the last run's end time stays until the thread's first step
    DispatchCommand(CmdRun);
    QCOMPARE(gRunState.load(), int32_t(RunRunning));
  }

 private slots:
  void initTestCase() {
    InstallQtWindowServices();
    RegisterShellResources();
    SetDialogBackend(nullptr);
    SetHeadlessDialogDriver(RecordDialog);
    boxes_ = new MessageBoxRecorder;
    files_ = new FileDialogScript;
    window_ = new MainWindow;
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    view()->setFocus();
  }

  void cleanupTestCase() {
    StopAnyRun();
    delete window_;
    delete files_;
    delete boxes_;
  }

  void cleanup() {
    StopAnyRun();
    boxes_->clear();
    gDialogsShown.clear();
  }

  void startupWindowAndMenus() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("TarnekWin"));
    QCOMPARE(gMainWindow, static_cast<WindowHandle>(static_cast<QWidget*>(window_)));
    // The picture: a full screen less frame and menu bar, white where
    // nothing is drawn, the first section drawn at creation.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(gView.picWidth, available.width() - 4);
    QVERIFY(gView.picHeight < available.height() - window_->menuBar()->sizeHint().height());
    QCOMPARE(gPicture->Width(), gView.picWidth);
    QVERIFY(gArraysAllocated);
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));

    QStringList tops;
    for (QAction* top : window_->menuBar()->actions()) tops << top->text();
    QCOMPARE(tops, QStringList({"&File", "&Edit", "&Simulation", "&Display", "Help"}));
    QStringList file;
    for (QAction* item : window_->topMenu(0)->actions()) file << item->text();
    QCOMPARE(file, QStringList({"&Open...\tCtrl+O", "&New\tCtrl+N", "&Save\tCtrl+S",
                                "&Save Picture as...", "", "&Import Wells...", "&Export Wells...",
                                "Export to I&MEX...", "Export to OPM Flow...", "Export Section Data...",
                                "", "Print &Setup...",
                                "&Print picture...", "", "E&xit\tAlt+F4"}));
    for (int id : {CmdOpen, CmdNew, CmdSave, CmdPrintSetup, CmdPrint, CmdCut, CmdCopy, CmdPaste,
                   CmdConditionToWells})
      QCOMPARE(IsMenuItemEnabled(id), 0);
    QCOMPARE(IsMenuItemChecked(CmdGrainSize), 1);
    for (int id : {CmdSorting, CmdPermeability, CmdPorosity, CmdFacies, CmdSystemsTract})
      QCOMPARE(IsMenuItemChecked(id), 0);
    // The Zoom and Vertical scale submenus hang in the Display menu.
    QCOMPARE(window_->action(CmdZoomFull)->text(), QStringLiteral("Zoom &100%"));
    QCOMPARE(window_->action(CmdVerticalFull)->text(), QStringLiteral("Full scale"));
  }

  // The whole menu bar as the user sees it: texts with mnemonics and key
  // texts, the id each item sends, its initial greying and check mark.
  void menuBarItemsIdsAndStates() {
    QStringList seen;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
      for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
          seen << path + "|-";
        } else if (item->menu()) {
          seen << path + "|>" + item->text();
          walk(item->menu(), path + "/" + item->text());
        } else {
          seen << QStringLiteral("%1|%2|%3|%4%5")
                      .arg(path, item->text())
                      .arg(item->data().toInt())
                      .arg(item->isEnabled() ? "" : "greyed")
                      .arg(item->isChecked() ? "checked" : "");
        }
      }
    };
    for (QAction* top : window_->menuBar()->actions()) walk(top->menu(), top->text());
    const QStringList expected = {
        "&File|&Open...\tCtrl+O|11842|greyed",
        "&File|&New\tCtrl+N|11845|greyed",
        "&File|&Save\tCtrl+S|11844|greyed",
        "&File|&Save Picture as...|11843|",
        "&File|-",
        "&File|&Import Wells...|11872|",
        "&File|&Export Wells...|11873|",
        "&File|Export to I&MEX...|11861|",
        "&File|Export to OPM Flow...|11876|",
        "&File|Export Section Data...|11877|",
        "&File|-",
        "&File|Print &Setup...|11849|greyed",
        "&File|&Print picture...|11850|greyed",
        "&File|-",
        "&File|E&xit\tAlt+F4|11846|",
        "&Edit|Cu&t\tCtrl+X|11855|greyed",
        "&Edit|&Copy\tCtrl+C|11847|greyed",
        "&Edit|&Paste\tCtrl+V|11848|greyed",
        "&Simulation|&Parameters...|11851|",
        "&Simulation|&Delay...|11871|",
        "&Simulation|-",
        "&Simulation|&Run\tCtrl+R|11852|",
        "&Simulation|&Stop\t<Esc>|11862|greyed",
        "&Simulation|&Pause\t<Space>|11858|greyed",
        "&Simulation|Resu&me\t<Ctrl+Space>|11890|greyed",
        "&Simulation|-",
        "&Simulation|&Condition to wells|11874|greyed",
        "&Simulation|-",
        "&Simulation|Flow Simulation...|11881|greyed",
        "&Display|&Grain size|11856|checked",
        "&Display|&Sorting|11859|",
        "&Display|&Permeability|11857|",
        "&Display|P&orosity|11860|",
        "&Display|&Facies|11870|",
        "&Display|Systems &tract|11910|",
        "&Display|-",
        "&Display|S&ettings...|11868|",
        "&Display|Section Su&mmary...|11911|",
        "&Display|-",
        "&Display|>&Zoom",
        "&Display/&Zoom|Zoom &in 2x|11863|",
        "&Display/&Zoom|Zoom &out 2x|11864|",
        "&Display/&Zoom|Zoom &100%|11865|",
        "&Display|>&Vertical scale",
        "&Display/&Vertical scale|Enlarge 2x|11866|",
        "&Display/&Vertical scale|Reduce 2x|11867|",
        "&Display/&Vertical scale|Full scale|11869|",
        "Help|&Help...|11854|",
        "Help|&About Tarnek...|11853|",
    };
    QCOMPARE(seen, expected);
    // The menu is the view's, so Qt holds no key of its own for any item:
    // every key goes through the accelerator table.
    for (const auto& [id, item] : std::map<int, QAction*>{{CmdRun, window_->action(CmdRun)},
                                                         {CmdExit, window_->action(CmdExit)}})
      QVERIFY2(item->shortcut().isEmpty(), QByteArray::number(id).constData());
  }

  // The accelerator table, and exact modifiers: an extra modifier sends nothing.
  void acceleratorTable() {
    const AcceleratorTable* table = FindAcceleratorTable("SimMenu");
    QVERIFY(table);
    struct Key {
      int key, modifiers, command;
    };
    const Key keys[] = {
        {'O', AccelControl, 11842}, {'N', AccelControl, 11845}, {'S', AccelControl, 11844},
        {'P', AccelControl, 11850}, {VkF4, AccelAlt, 11846},    {'X', AccelControl, 11855},
        {'C', AccelControl, 11847}, {'V', AccelControl, 11848}, {'R', AccelControl, 11852},
        {VkSpace, AccelNone, 11858}, {VkEscape, AccelNone, 11862}, {VkSpace, AccelControl, 11890},
        {'R', AccelControl | AccelShift, 0}, {'R', AccelNone, 0}, {VkSpace, AccelAlt, 0},
        {VkF4, AccelNone, 0},       {VkEscape, AccelShift, 0},
    };
    QCOMPARE(table->count, 12);
    for (const Key& k : keys) QCOMPARE(TranslateAccelerator(*table, k.key, k.modifiers), k.command);
  }

  // A run state other than 0, 1 and 2 leaves the five items as they are.
  void runMenuIgnoresUnknownState() {
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    gRunState = 7;
    UpdateRunMenu();
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    gRunState = RunRunning;
    UpdateRunMenu();
    QVERIFY2(CurrentRunMenu() == kRunningMenu, MenuText(CurrentRunMenu()));
    gRunState = 7;
    UpdateRunMenu();
    QVERIFY2(CurrentRunMenu() == kRunningMenu, MenuText(CurrentRunMenu()));
    gRunState = RunIdle;
    UpdateRunMenu();
  }

  void menuStatesThroughPauseResumeStop() {
    StartSlowRun();
    QVERIFY2(CurrentRunMenu() == kRunningMenu, MenuText(CurrentRunMenu()));
    window_->action(CmdPause)->trigger();
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    QVERIFY2(CurrentRunMenu() == kPausedMenu, MenuText(CurrentRunMenu()));
    QTest::keyClick(view(), Qt::Key_Space, Qt::ControlModifier);  // Resume by its key
    QCOMPARE(gRunState.load(), int32_t(RunRunning));
    QVERIFY2(CurrentRunMenu() == kRunningMenu, MenuText(CurrentRunMenu()));
    QTest::keyClick(view(), Qt::Key_Space);  // Pause by its key
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    QTest::keyClick(view(), Qt::Key_Escape);  // Stop by its key
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    QCOMPARE(gSimDone.load(), 1);
  }

  void greyedItemKeysSendNothing() {
    // Idle: Space, Ctrl+Space and Esc belong to greyed items. Pause would
    // refresh the picture even when idle, were its key delivered.
    SetPictureCopyHook(CountRefresh);
    gRefreshes = 0;
    QTest::keyClick(view(), Qt::Key_Space);
    QTest::keyClick(view(), Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(gRefreshes, 0);
    InstallShellHooks();
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    // The keys of the items that always stay greyed.
    for (int key : {Qt::Key_O, Qt::Key_N, Qt::Key_S, Qt::Key_P, Qt::Key_X, Qt::Key_C, Qt::Key_V})
      QTest::keyClick(view(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QVERIFY(boxes_->boxes().empty());
    QCOMPARE(files_->calls(), 0);

    // Running: Ctrl+R would prepare the arrays under the thread; it is greyed.
    StartSlowRun();
    QVERIFY(QTest::qWaitFor([] { return gTimePassed >= 3 * gParams.dt; }, 10000));
    const int32_t before = gTimePassed;
    double** const frames = gStratFrame;
    QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(gStratFrame, frames);
    QVERIFY(gTimePassed >= before);
    QCOMPARE(gRunState.load(), int32_t(RunRunning));
    // Paused: Space is greyed; a delivered Pause would refresh again.
    QTest::keyClick(view(), Qt::Key_Space);
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    SetPictureCopyHook(CountRefresh);
    gRefreshes = 0;
    QTest::keyClick(view(), Qt::Key_Space);
    QCOMPARE(gRefreshes, 0);
    InstallShellHooks();
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    QVERIFY2(CurrentRunMenu() == kPausedMenu, MenuText(CurrentRunMenu()));
  }

  void fullRunEndsWithFinishedSection() {
    QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(gRunState != RunIdle || gSimDone);
    QVERIFY(WaitForIdle());
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    QCOMPARE(gSimDone.load(), 1);
    QCOMPARE(gTimePassed, gParams.end_of_tms);
    QVERIFY(AnyPermeability());
    // The finished section in many colours, and the window shows it.
    QVERIFY(CountColours(gView.marginX, gView.marginY, gView.picWidth - gView.marginX,
                         gView.picHeight - gView.marginY) > 40);
    const QImage shown = view()->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 3)
      for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
    QVERIFY(colours.size() > 40);
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
  }

  // The "Section Summary" window: refused without a finished run; after a
  // run its tables are the summary's, the cutoffs recompute it, Copy puts
  // the text on the clipboard, the plot shows the trajectory's classes, and
  // the end of the next run brings it up to date.
  void sectionSummaryWindow() {
    PrepareRun();
    DispatchCommand(CmdSectionSummary);
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    QCOMPARE(boxes_->boxes()[0].caption, std::string("Section Summary"));
    QVERIFY(!TheSectionSummaryWindow() || !TheSectionSummaryWindow()->isVisible());
    boxes_->clear();

    DispatchCommand(CmdRun);
    QVERIFY(WaitForIdle());
    window_->action(CmdSectionSummary)->trigger();
    SectionSummaryWindow* summary = TheSectionSummaryWindow();
    QVERIFY(summary && summary->isVisible());
    QCOMPARE(summary->windowTitle(), QStringLiteral("Section Summary"));
    SectionSummary direct;
    QVERIFY(ComputeSectionSummary(SummaryOptions{}, direct));
    QCOMPARE(summary->summary().ntgSand, direct.ntgSand);
    QCOMPARE(summary->text(), QString::fromStdString(SectionSummaryText(direct)));
    QVERIFY(summary->text().contains("Net-to-gross"));
    QVERIFY(summary->text().contains("Sand bodies"));

    summary->permCutoff()->setValue(2000.0);
    QCOMPARE(summary->summary().options.permCutoff, 2000.0);
    QVERIFY(summary->summary().ntgPermeability < direct.ntgPermeability);
    summary->netRule()->setCurrentIndex(NetByPermeability);
    QCOMPARE(summary->summary().ntg, summary->summary().ntgPermeability);

    QApplication::clipboard()->clear();
    QTest::mouseClick(summary->copyButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), summary->text());
    QTest::mouseClick(summary->copyTrajectoryButton(), Qt::LeftButton);
    QVERIFY(QApplication::clipboard()->text().startsWith("time_line,time,sea_level"));
    QCOMPARE(QApplication::clipboard()->text().count('\n'), gParams.nframes + 1);

    const QImage plot = summary->plot()->grab().toImage();
    int green = 0, blue = 0, red = 0;
    for (int y = 0; y < plot.height(); ++y)
      for (int x = 0; x < plot.width(); ++x) {
        const QColor c = plot.pixelColor(x, y);
        green += c == QColor(40, 150, 40);
        blue += c == QColor(40, 90, 220);
        red += c == QColor(220, 40, 40);
      }
    QVERIFY(green > 50 && blue > 50 && red > 50);

    // A run with more supply: the open window follows the end of the run.
    const double supply = gParams.minimum_ss;
    gParams.minimum_ss = 0.05;
    DispatchCommand(CmdRun);
    QVERIFY(WaitForIdle());
    QCoreApplication::processEvents();
    SectionSummary after;
    QVERIFY(ComputeSectionSummary(summary->summary().options, after));
    QCOMPARE(summary->summary().gross.bulk, after.gross.bulk);
    QVERIFY(after.gross.bulk != direct.gross.bulk);
    gParams.minimum_ss = supply;
    summary->close();
    QVERIFY(boxes_->boxes().empty());
  }

  void pauseThenStopKeepsFramesOfThePause() {
    StartSlowRun();
    QVERIFY(QTest::qWaitFor([] { return gTimePassed >= 10 * gParams.dt; }, 20000));
    DispatchCommand(CmdPause);
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    const int lines = gParams.nframes;
    std::vector<std::vector<double>> atPause(static_cast<size_t>(lines));
    for (int f = 0; f < lines; ++f)
      atPause[static_cast<size_t>(f)].assign(gStratFrame[f], gStratFrame[f] + gParams.nx + 1);
    const int done = gTimePassed / gParams.dt - 1;  // steps finished before the hold
    QVERIFY2(done >= 9, QByteArray::number(gTimePassed).constData());
    DispatchCommand(CmdStop);
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QCOMPARE(gSimDone.load(), 1);
    QVERIFY2(CurrentRunMenu() == kIdleMenu, MenuText(CurrentRunMenu()));
    for (int f = 0; f < lines; ++f)
      for (int n = 0; n <= gParams.nx; ++n)
        QCOMPARE(gStratFrame[f][n], atPause[static_cast<size_t>(f)][static_cast<size_t>(n)]);
    // The frames were built at the pause: the section has grown somewhere.
    int grown = 0;
    for (int n = 0; n <= gParams.nx; ++n) grown |= gStratFrame[done][n] > begintopo[n] + 1e-6;
    QVERIFY(grown);
    QVERIFY(!AnyPermeability());
  }

  void aboutWithAndWithoutTheThreeKeys() {
    struct Case {
      std::set<int> held;
      int dialog;
    };
    const Case cases[] = {
        {{}, 1},
        {{KeyShift, KeyControl}, 1},
        {{KeyShift, KeyAlt}, 1},
        {{KeyControl, KeyAlt}, 1},
        {{KeyShift, KeyControl, KeyAlt}, 3},
    };
    for (const Case& c : cases) {
      gHeldKeys = c.held;
      SetWindowServices(WindowServices{nullptr, FakeKeyDown, nullptr});
      gDialogsShown.clear();
      window_->action(CmdAbout)->trigger();
      InstallQtWindowServices();
      QCOMPARE(gDialogsShown, std::vector<int>{c.dialog});
    }
    gAboutVersion.clear();
    DispatchCommand(CmdAbout);
    QCOMPARE(gAboutVersion, QStringLiteral("3.84"));
    QCOMPARE(gAboutDate, QStringLiteral("31 Jan 2002"));
  }

  void helpBox() {
    window_->action(CmdHelp)->trigger();
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    QCOMPARE(boxes_->boxes()[0].text, std::string("Sorry, no help.\nYou're one your own now."));
    QCOMPARE(boxes_->boxes()[0].caption, std::string("Help"));
    QCOMPARE(boxes_->boxes()[0].flags, int(MbOk));
  }

  void propertyItemsMoveTheCheckMark() {
    window_->action(CmdFacies)->trigger();
    QCOMPARE(gView.property, DisplayProperty::Facies);
    QCOMPARE(IsMenuItemChecked(CmdFacies), 1);
    QCOMPARE(IsMenuItemChecked(CmdGrainSize), 0);
    window_->action(CmdSystemsTract)->trigger();
    QCOMPARE(gView.property, DisplayProperty::Tracts);
    QCOMPARE(IsMenuItemChecked(CmdSystemsTract), 1);
    QCOMPARE(IsMenuItemChecked(CmdFacies), 0);
    window_->action(CmdGrainSize)->trigger();
    window_->action(CmdGrainSize)->trigger();  // the checked item chosen again stays checked
    QCOMPARE(gView.property, DisplayProperty::GrainSize);
    for (int id : {CmdSorting, CmdPermeability, CmdPorosity, CmdFacies, CmdSystemsTract})
      QCOMPARE(IsMenuItemChecked(id), 0);
    QCOMPARE(IsMenuItemChecked(CmdGrainSize), 1);
  }

  void keyboardGestureAndClickZoom() {
    DispatchCommand(CmdZoomFull);
    QCOMPARE(gView.lastNode - gView.firstNode, gParams.nx);
    // Space held (its Pause is greyed while idle), then Ctrl: zoom-in mode.
    QTest::keyPress(view(), Qt::Key_Space);
    QTest::keyPress(view(), Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(gView.mouseMode, MouseMode::ZoomIn);
    QCOMPARE(window_->cursor().shape(), MakeZoomCursor(kCursorZoomIn).shape());
    QVERIFY(window_->cursor().shape() != Qt::ArrowCursor);
    QTest::mouseClick(view(), Qt::LeftButton, Qt::ControlModifier, QPoint(gView.picWidth / 2, gView.picHeight / 2));
    QCOMPARE(gView.lastNode - gView.firstNode, gParams.nx / 2);
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(gView.mouseMode, MouseMode::ZoomIn);  // every further click zooms in again
    // Any key-up ends the gesture.
    QTest::keyRelease(view(), Qt::Key_Control);
    QTest::keyRelease(view(), Qt::Key_Space);
    QCOMPARE(gView.mouseMode, MouseMode::Idle);
    const int width = gView.lastNode - gView.firstNode;
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(gView.lastNode - gView.firstNode, width);  // idle: redraw only

    // With Alt held as well: zoom-out mode.
    gHeldKeys = {KeySpace, KeyAlt};
    SetWindowServices(WindowServices{nullptr, FakeKeyDown, nullptr});
    QTest::keyPress(view(), Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier);
    InstallQtWindowServices();
    QCOMPARE(gView.mouseMode, MouseMode::ZoomOut);
    QTest::keyRelease(view(), Qt::Key_Control);
    QCOMPARE(gView.mouseMode, MouseMode::Idle);

    // Zoom in 2x from the menu arms the click without a redraw.
    window_->action(CmdZoomIn)->trigger();
    QCOMPARE(gView.mouseMode, MouseMode::ZoomIn);
    DispatchCommand(CmdZoomFull);
  }

  // A window smaller than the picture scrolls it: the picture keeps its
  // size and origin, and a zoom click at a point of the scrolled picture
  // zooms at the same node and elevation as the same point unscrolled.
  void smallWindowScrollsAndZoomClicksMapThroughTheScroll() {
    DispatchCommand(CmdZoomFull);
    const QSize full = window_->size();
    window_->resize(500, 350);
    QTRY_VERIFY(window_->scrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(window_->scrollArea()->verticalScrollBar()->isVisible());
    QCOMPARE(view()->size(), QSize(gView.picWidth, gView.picHeight));

    const QPoint target(gView.picWidth * 3 / 4, gView.picHeight * 2 / 3);
    ZoomAtClick(MouseMode::ZoomIn, target.x(), target.y());
    const int firstNode = gView.firstNode, lastNode = gView.lastNode;
    const int top = gView.elevTop, bottom = gView.elevBottom;
    DispatchCommand(CmdZoomFull);

    window_->scrollArea()->ensureVisible(target.x(), target.y(), 10, 10);
    QVERIFY(window_->scrollArea()->horizontalScrollBar()->value() > 0);
    QVERIFY(window_->scrollArea()->verticalScrollBar()->value() > 0);
    // The click goes to the window at the place the target shows now.
    const QPoint atWindow = view()->mapTo(window_, target);
    window_->action(CmdZoomIn)->trigger();
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, atWindow);
    QCOMPARE(gView.firstNode, firstNode);
    QCOMPARE(gView.lastNode, lastNode);
    QCOMPARE(gView.elevTop, top);
    QCOMPARE(gView.elevBottom, bottom);

    // The offscreen screen cannot be read: the window's capture is its own
    // rendering, the part of the picture the scrolled client area shows.
    DispatchCommand(CmdZoomFull);
    window_->scrollArea()->ensureVisible(target.x(), target.y(), 10, 10);
    const int scrolledX = window_->scrollArea()->horizontalScrollBar()->value();
    const int scrolledY = window_->scrollArea()->verticalScrollBar()->value();
    QVERIFY(scrolledX > 0 && scrolledY > 0);
    InstallQtScreenServices();
    uint8_t* dib = CaptureClientArea(gMainWindow);
    QVERIFY(dib != nullptr);
    const DibHeader header = ReadDibHeader(dib);
    QCOMPARE(header.width, std::min(window_->scrollArea()->width(), gView.picWidth - scrolledX));
    QCOMPARE(header.height, std::min(window_->scrollArea()->height(), gView.picHeight - scrolledY));
    {
      // Every pixel is the picture's at the scrolled place; some differ from
      // the picture's at the same place unscrolled.
      std::lock_guard<std::mutex> lock(gPictureLock);
      gPicture->Flush();
      int unlikeUnscrolled = 0;
      for (int y = 0; y < header.height; ++y) {
        const uint8_t* row = DibPixels(dib) + DibStride(header.width, 24) * static_cast<size_t>(header.height - 1 - y);
        for (int x = 0; x < header.width; ++x) {
          const Colour shown = MakeRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
          QCOMPARE(shown, gPicture->PixelAt(scrolledX + x, scrolledY + y));
          unlikeUnscrolled += shown != gPicture->PixelAt(x, y);
        }
      }
      QVERIFY(unlikeUnscrolled > 0);
    }
    FreeDib(dib);
    SetScreenServices({});

    DispatchCommand(CmdZoomFull);
    gView.mouseMode = MouseMode::Idle;
    window_->resize(full);
    QTRY_VERIFY(!window_->scrollArea()->horizontalScrollBar()->isVisible());
  }

  // A parameter file named on the command line is applied as the dialog's
  // Load... and OK apply it; one that does not load leaves the set in force
  // and shows the load's box.
  void parameterFileArgumentIsAppliedAsTheDialogWould() {
    StopAnyRun();
    const QString dir = QString::fromStdString(ScratchPath("shell-args"));
    QDir().mkpath(dir);
    QFile source(qEnvironmentVariable("TARNEK_SOURCE_DIR") + QStringLiteral("/tests/fuzz/corpus/params/default.tpf"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    text.replace("\n100\n", "\n80\n");  // the number of grid points
    QFile changed(dir + QStringLiteral("/eighty.tpf"));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write(text);
    changed.close();
    const int refreshes = gRefreshes;
    SetPictureCopyHook(CountRefresh);
    OpenParameterFileArgument({QStringLiteral("tarnek"), changed.fileName()});
    QCOMPARE(gParams.nx, 80);
    QCOMPARE(gArraysAllocated, 1);
    QVERIFY(gRefreshes > refreshes);
    QCOMPARE(boxes_->boxes().size(), size_t(0));

    OpenParameterFileArgument({QStringLiteral("tarnek"), dir + QStringLiteral("/missing.tpf")});
    QCOMPARE(gParams.nx, 80);
    QVERIFY(!boxes_->boxes().empty());
    boxes_->clear();
    InstallShellHooks();

    SetModelDefaults();
    PrepareRun();
    ResetView();
    RefreshPicture();
  }

  // The gesture during a run: the Space press pauses it, and the window
  // system's repeats of the held Space, now carrying Ctrl, must not resume
  // it through Ctrl+Space; a repeat of the last key pressed still counts.
  void heldSpaceRepeatsDoNotResumeAfterCtrl() {
    StartSlowRun();
    QTest::keyPress(view(), Qt::Key_Space);
    QCOMPARE(gRunState.load(), int32_t(RunPaused));
    QTest::keyPress(view(), Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(gView.mouseMode, MouseMode::ZoomIn);
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, held, QStringLiteral(" "), true);
      QApplication::sendEvent(view(), &repeat);
      QCOMPARE(gRunState.load(), int32_t(RunPaused));
    }
    QTest::keyRelease(view(), Qt::Key_Control);
    QTest::keyRelease(view(), Qt::Key_Space);
    QCOMPARE(gView.mouseMode, MouseMode::Idle);
    // Ctrl+Space pressed anew, then held: its repeats are Resume's (greyed
    // once running, so they change nothing).
    QTest::keyPress(view(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(gRunState.load(), int32_t(RunRunning));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(view(), &repeat);
    QCOMPARE(gRunState.load(), int32_t(RunRunning));
    QTest::keyRelease(view(), Qt::Key_Space, Qt::ControlModifier);
  }

  void rightButtonPopup() {
    QStringList texts;
    bool chosen = false;
    QTimer::singleShot(50, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!popup) return;
      for (QAction* item : popup->actions()) texts << item->text();
      popup->actions().at(1)->trigger();  // "Zoom out 2x"
      popup->close();
      chosen = true;
    });
    const int spanBefore = gView.elevTop - gView.elevBottom;
    QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    QVERIFY(QTest::qWaitFor([&] { return chosen; }, 5000));
    QCOMPARE(texts, QStringList({"Zoom in 2x", "Zoom out 2x", "Zoom Full"}));
    QCOMPARE(gView.elevTop - gView.elevBottom, 2 * spanBefore);
    QCOMPARE(gView.mouseMode, MouseMode::ZoomIn);
    gView.mouseMode = MouseMode::Idle;
    DispatchCommand(CmdZoomFull);
  }

  void fileCommandsReachTheirDialogs() {
    files_->cancel(0);
    DispatchCommand(CmdExportWells);
    QCOMPARE(QString::fromStdString(files_->lastTitle()), QStringLiteral("Export Wells"));
    DispatchCommand(CmdImportWells);
    QCOMPARE(QString::fromStdString(files_->lastTitle()), QStringLiteral("Import Wells"));
    QCOMPARE(files_->calls(), 2);
    // The IMEX export refuses before any finished run only; a stopped run
    // counts, so it reaches its dialog here.
    DispatchCommand(CmdExportImex);
    QCOMPARE(QString::fromStdString(files_->lastTitle()), QStringLiteral("Save IMEX data file"));
    DispatchCommand(CmdSavePicture);
    QCOMPARE(QString::fromStdString(files_->lastTitle()), QStringLiteral("Save Picture"));
    // A dialog failure with an extended error is reported.
    files_->cancel(12291);
    DispatchCommand(CmdExportWells);
    QVERIFY(!boxes_->boxes().empty());
    QCOMPARE(boxes_->boxes().back().text, std::string("Error #12291"));
    QCOMPARE(boxes_->boxes().back().caption, std::string("WARNING"));
  }

  // After a refused preparation every command acts on no arrays: the
  // exports and the picture save say so and open no file dialog, the
  // display commands draw nothing, and Run is refused again.
  void commandsWithoutModelArrays() {
    const int32_t nx = gParams.nx;
    gParams.nx = 1;
    boxes_->clear();
    QCOMPARE(PrepareRun(), 0);
    QCOMPARE(gArraysAllocated, 0);
    files_->choose("/nonexistent-folder/never-written");
    const int dialogs = files_->calls();
    for (int id : {CmdSavePicture, CmdExportWells, CmdExportImex, CmdExportEclipse}) {
      const size_t before = boxes_->boxes().size();
      DispatchCommand(id);
      QCOMPARE(boxes_->boxes().size(), before + 1);
    }
    QCOMPARE(files_->calls(), dialogs);
    for (int id : {CmdFacies, CmdGrainSize, CmdZoomFull, CmdZoomOut, CmdVerticalEnlarge,
                   CmdVerticalReduce, CmdVerticalFull})
      DispatchCommand(id);
    gView.mouseMode = MouseMode::Idle;
    const size_t before = boxes_->boxes().size();
    DispatchCommand(CmdRun);
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QCOMPARE(boxes_->boxes().size(), before + 1);
    QCOMPARE(boxes_->boxes().back().caption, std::string("Error"));
    gParams.nx = nx;
    QCOMPARE(PrepareRun(), 1);
    files_->cancel(0);
  }

  // SIGTERM during a run acts as Stop followed by the end of the message
  // loop, with 128 + the signal.
  void aSignalStopsTheRunAndEndsTheLoop() {
    InstallShellSignalHandlers(qApp);
    StartSlowRun();
    QTimer::singleShot(50, qApp, [] { raise(SIGTERM); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(5); });
    // The application's own loop, as the program runs it (it also clears
    // the quit state afterwards for the tests that follow).
    QCOMPARE(QCoreApplication::exec(), 128 + SIGTERM);
    QCOMPARE(gRunState.load(), int32_t(RunIdle));
    QVERIFY(gTimePassed < gParams.end_of_tms);  // stopped, not run to its end
    StopAnyRun();
  }

  // Last: the Yes answer ends the message loop.
  void exitConfirmation() {
    boxes_->setAnswer(IdNo);
    DispatchCommand(CmdExit);
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    QCOMPARE(boxes_->boxes()[0].text, std::string("Quit?\n\n\n"));
    QCOMPARE(boxes_->boxes()[0].caption, std::string("Exit"));
    QCOMPARE(boxes_->boxes()[0].flags, int(MbYesNo | MbIconWarning));
    {
      QEventLoop loop;
      QTimer::singleShot(100, &loop, [&] { loop.exit(5); });
      QCOMPARE(loop.exec(), 5);  // No: the loop goes on until something else ends it
    }
    QVERIFY(window_->isVisible());

    boxes_->setAnswer(IdYes);
    QEventLoop loop;
    QTimer::singleShot(0, view(), [this] { QTest::keyClick(view(), Qt::Key_F4, Qt::AltModifier); });
    QTimer::singleShot(5000, &loop, [&] { loop.exit(5); });
    QCOMPARE(loop.exec(), 0);  // Yes (through Alt+F4): the quit message with code 0
    QCOMPARE(boxes_->boxes().size(), size_t(2));
  }
};

QTEST_MAIN(ShellTest)
#include "mainwindow_test.moc"
