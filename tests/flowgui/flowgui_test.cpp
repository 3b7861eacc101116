// "Flow Simulation..." in the desktop program under the offscreen platform:
// the results window built from a folder that a real flow run made here,
// its table, saved plot, table and kept deck (read back by ImageMagick,
// librsvg and OPM's summary tool); the menu state; Cancel of a sleeping
// stand-in for flow; flow missing and failing; a model run while flow runs.
#include <QAbstractSeries>
#include <QChart>
#include <QDir>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/textfile.h"
#include "flow/flowrun.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/dialog.h"
#include "platform/qt/services_qt.h"
#include "shell/flowsim.h"
#include "shell/mainwindow.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "tests/support/recorder.h"

namespace {

namespace fs = std::filesystem;

fs::path gRoot;  // this binary's scratch folder

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path.string());
}

// A shell command's standard output (tests only), bounded in time.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("timeout 300 " + command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string StandIn(const std::string& name, const std::string& body) {
  fs::path script = gRoot / name;
  std::ofstream(script) << "#!/bin/sh\n" << body;
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

void UseFlow(const std::string& program) {
  if (program.empty())
    unsetenv(kFlowExecutableVariable);
  else
    setenv(kFlowExecutableVariable, program.c_str(), 1);
}

std::string gKeepFolder;
std::string ChooseKeepFolder(QWidget*) { return gKeepFolder; }

int CountWorkFolders() {
  QDir root(FlowController::instance()->workRoot());
  return static_cast<int>(root.entryList(QStringList{"run-*"}, QDir::Dirs).size());
}

}  // namespace

class FlowGuiTest : public QObject {
  Q_OBJECT

 private:
  MainWindow* window_ = nullptr;
  MessageBoxRecorder* boxes_ = nullptr;
  FileDialogScript* files_ = nullptr;
  fs::path fixture_;
  FlowResult fixtureResult_;
  bool haveFlow_ = false;

  bool WaitForIdle() {
    return QTest::qWaitFor([] { return gRunState == RunIdle && IsMenuItemEnabled(CmdRun) == 1; }, 60000);
  }

  // A finished default run through the Run command.
  void RunDefaults() {
    SetModelDefaults();
    DispatchCommand(CmdRun);
    QVERIFY(WaitForIdle());
    QCOMPARE(gSimDone.load(), 1);
  }

  bool WaitForFlowEnd(int ms = 120000) {
    return QTest::qWaitFor([] { return !FlowSimulationRunning(); }, ms);
  }

 private slots:
  void initTestCase() {
    gRoot = fs::temp_directory_path() / ("tarnek-flowgui-" + std::to_string(getpid()));
    fs::create_directories(gRoot);
    setenv("XDG_CACHE_HOME", (gRoot / "cache").c_str(), 1);
    InstallQtWindowServices();
    RegisterShellResources();
    SetDialogBackend(nullptr);
    boxes_ = new MessageBoxRecorder;
    files_ = new FileDialogScript;
    window_ = new MainWindow;
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    SetFlowFolderChooser(ChooseKeepFolder);
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 0);  // no finished run yet
    haveFlow_ = HaveTool("flow") && HaveTool("summary");

    // The fixture: a real flow run of the default section.
    RunDefaults();
    if (haveFlow_) {
      fixture_ = gRoot / "fixture";
      QCOMPARE(RunFlowOnSection(fixture_.c_str(), &fixtureResult_), 1);
    }
  }

  void cleanupTestCase() {
    if (gRunState != RunIdle) Stop();
    WaitForRunThread();
    FlowController::instance()->shutDown();
    delete window_;
    delete files_;
    delete boxes_;
    fs::remove_all(gRoot);
  }

  void cleanup() {
    boxes_->clear();
    UseFlow("");
  }

  // Enabled after a run, greyed during one.
  void menuItemFollowsTheRunState() {
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 1);
    gDelay = 20;
    DispatchCommand(CmdRun);
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 0);
    Stop();
    WaitForRunThread();
    gDelay = 0;
    RunDefaults();
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 1);
  }

  void resultsWindowFromARecordedFlowFolder() {
    if (!haveFlow_) QSKIP("OPM Flow is not installed");
    FlowRunRecord first, second;
    first.number = 1;
    first.label = "run 1";
    first.dir = fixture_.string();
    QCOMPARE(ReadFlowSummary(fixture_.c_str(), &first.result), 1);
    second = first;
    second.number = 2;
    second.label = "run 2: amplitude_sl 8";
    for (double& v : second.result.steps.oilRate) v *= 2.0;
    second.result.finalOilTotal *= 2.0;

    FlowResultsWindow results(nullptr);
    results.addRun(&first);
    results.resize(1280, 860);
    results.show();
    QVERIFY(QTest::qWaitForWindowExposed(&results));
    QCOMPARE(results.chartCount(), 6);
    const char* titles[] = {"Oil rate", "Cumulative oil", "Water cut", "Average pressure",
                            "Producer bottom-hole pressure", "Recovery factor"};
    for (int c = 0; c < 6; ++c) {
      QCOMPARE(results.chart(c)->title(), QString(titles[c]));
      QCOMPARE(results.chart(c)->series().size(), 1);
      auto* series = static_cast<QLineSeries*>(results.chart(c)->series()[0]);
      QCOMPARE(series->count(), static_cast<int>(first.result.steps.days.size()));
    }
    auto* fopt = static_cast<QLineSeries*>(results.chart(1)->series()[0]);
    QCOMPARE(fopt->at(fopt->count() - 1).y(), fixtureResult_.finalOilTotal);
    auto* rf = static_cast<QLineSeries*>(results.chart(5)->series()[0]);
    QCOMPARE(rf->at(rf->count() - 1).y(), fixtureResult_.recoveryFactor);

    // The table's figures: the run's FOPT, recovery factor and the two times.
    QTableWidget* table = results.table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QString("run 1"));
    QCOMPARE(table->item(0, 1)->text(), QString::number(fixtureResult_.finalOilTotal, 'f', 1));
    QCOMPARE(table->item(0, 2)->text(), QString::number(fixtureResult_.recoveryFactor, 'f', 4));
    QCOMPARE(table->item(0, 3)->text(), QString::fromStdString(FormatFlowDays(fixtureResult_.breakthroughDays)));
    QCOMPARE(table->item(0, 4)->text(), QString::fromStdString(FormatFlowDays(fixtureResult_.pressureLimitDays)));
    QVERIFY(fixtureResult_.recoveryFactor > 0.0 && fixtureResult_.recoveryFactor < 1.0);

    // A second run: its own curves and row; its checkbox hides its curves.
    results.addRun(&second);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(results.runList()->count(), 2);
    QCOMPARE(results.runList()->item(1)->text(), QString("run 2: amplitude_sl 8"));
    for (int c = 0; c < 6; ++c) QCOMPARE(results.chart(c)->series().size(), 2);
    results.runList()->item(0)->setCheckState(Qt::Unchecked);
    for (int c = 0; c < 6; ++c) {
      QVERIFY(!results.chart(c)->series()[0]->isVisible());
      QVERIFY(results.chart(c)->series()[1]->isVisible());
    }
    results.runList()->item(0)->setCheckState(Qt::Checked);
    QVERIFY(results.chart(0)->series()[0]->isVisible());

    // Save Plot through its dialog: PNG, then SVG, read by independent readers.
    fs::path png = gRoot / "plot.png", svg = gRoot / "plot.svg";
    files_->choose((gRoot / "plot").string(), 1);  // no extension: the PNG type's
    results.savePlotButton()->click();
    QCOMPARE(files_->lastTitle(), std::string("Save Plot"));
    QVERIFY(boxes_->boxes().empty());
    const QSize plotSize = results.plotArea()->size();
    if (HaveTool("identify")) {
      QCOMPARE(Output("identify -format '%m %w %h' " + png.string()),
               QStringLiteral("PNG %1 %2").arg(plotSize.width()).arg(plotSize.height()).toStdString());
      // Curves drawn: many coloured pixels, not a blank picture.
      std::string colours = Output("convert " + png.string() + " -colors 16 -unique-colors txt:- | wc -l");
      QVERIFY2(std::stoi(colours) > 4, colours.c_str());
    }
    files_->choose(svg.string(), 2);
    results.savePlotButton()->click();
    QVERIFY(boxes_->boxes().empty());
    std::string svgText = ReadFile(svg);
    QVERIFY(svgText.find("<svg") != std::string::npos);
    if (HaveTool("rsvg-convert")) {
      fs::path back = gRoot / "plot-from-svg.png";
      QCOMPARE(Output("rsvg-convert -o " + back.string() + " " + svg.string()), std::string());
      QVERIFY(fs::file_size(back) > 1000);
    }

    // Save Table: the figures of both runs as CSV.
    fs::path csv = gRoot / "figures.csv";
    files_->choose(csv.string());
    results.saveTableButton()->click();
    QVERIFY(boxes_->boxes().empty());
    QCOMPARE(ReadFile(csv), FlowFiguresCsv({{first.label, &first.result}, {second.label, &second.result}}));

    // Keep Deck: the selected run's deck and flow's files, byte for byte;
    // OPM's summary tool reads the kept summary.
    fs::path kept = gRoot / "kept";
    fs::create_directories(kept);
    gKeepFolder = kept.string();
    results.runList()->setCurrentRow(0);
    results.keepDeckButton()->click();
    QVERIFY(boxes_->boxes().empty());
    for (const char* name : {kFlowDeckName, "SECTION.SMSPEC", "SECTION.UNSMRY", "SECTION.PRT", kFlowSummaryCsvName}) {
      QVERIFY2(fs::exists(kept / name), name);
      QVERIFY2(ReadFile(kept / name) == ReadFile(fixture_ / name), name);
    }
    std::istringstream tool(Output("summary -r " + (kept / "SECTION.SMSPEC").string() + " TIME FOPT"));
    std::string line;
    double total = 0;
    while (std::getline(tool, line)) {
      double day, value;
      if (std::sscanf(line.c_str(), "%lf %lf", &day, &value) == 2) total = value;
    }
    QCOMPARE(QString::number(total, 'f', 3), QString::number(fixtureResult_.finalOilTotal, 'f', 3));
  }

  // Cancel ends the child (a stand-in that sleeps) and it is reaped; the
  // progress window showed its report step and elapsed time.
  void cancelEndsARunningChild() {
    QCOMPARE(gSimDone.load(), 1);
    fs::path pidFile = gRoot / "sleeping.pid";
    fs::remove(pidFile);
    UseFlow(StandIn("sleeping-flow", "echo $$ > " + pidFile.string() +
                                         "\necho 'Report step  2/5 at day 31/3652'\nexec sleep 600\n"));
    const int foldersBefore = CountWorkFolders();
    DispatchCommand(CmdFlowSimulation);
    FlowController* flow = FlowController::instance();
    QVERIFY(FlowSimulationRunning());
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 0);
    QVERIFY(flow->progressWindow()->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return flow->progressWindow()->stepText() == "Report step 2 of 5"; }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }, 60000));
    QCOMPARE(CountWorkFolders(), foldersBefore + 1);
    QVERIFY(QTest::qWaitFor([&] { return flow->progressWindow()->elapsedText().startsWith("Elapsed time: "); }, 60000));
    const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
    QCOMPARE(kill(pid, 0), 0);
    QTest::mouseClick(flow->progressWindow()->cancelButton(), Qt::LeftButton);
    QVERIFY(WaitForFlowEnd(60000));  // well before the stand-in's 600 s
    errno = 0;
    QCOMPARE(kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);  // ended and reaped
    QVERIFY(!flow->progressWindow()->isVisible());
    QVERIFY(boxes_->boxes().empty());
    QCOMPARE(CountWorkFolders(), foldersBefore);  // a cancelled run leaves nothing
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 1);
  }

  void missingFlowNamesThePackageAndNothingElseHappens() {
    const int foldersBefore = CountWorkFolders();
    UseFlow((gRoot / "no-such-flow").string());
    DispatchCommand(CmdFlowSimulation);
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    QVERIFY(boxes_->boxes()[0].text.find("libopm-simulators-bin") != std::string::npos);
    QVERIFY(!FlowSimulationRunning());
    QCOMPARE(CountWorkFolders(), foldersBefore);
    FlowProgressWindow* progress = FlowController::instance()->progressWindow();
    QVERIFY(!progress || !progress->isVisible());
  }

  void flowErrorShowsItsPrtLinesAndTheFolder() {
    UseFlow(StandIn("failing-flow",
                    "for a; do case $a in --output-dir=*) out=${a#--output-dir=};; esac; done\n"
                    "printf 'Error: Problem with keyword COMPDAT\\nIn SECTION.DATA line 9\\n\\n' > \"$out/SECTION.PRT\"\n"
                    "exit 1\n"));
    DispatchCommand(CmdFlowSimulation);
    QVERIFY(WaitForFlowEnd(20000));
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    const std::string text = boxes_->boxes()[0].text;
    QVERIFY2(text.find("Error: Problem with keyword COMPDAT\nIn SECTION.DATA line 9") != std::string::npos, text.c_str());
    const std::string root = FlowController::instance()->workRoot().toStdString();
    const size_t at = text.find(root + "/run-");
    QVERIFY2(at != std::string::npos, text.c_str());
    QVERIFY(fs::exists(text.substr(at)));  // the folder the box names is there
    QCOMPARE(IsMenuItemEnabled(CmdFlowSimulation), 1);
  }

  // Deck refusals appear as the export's boxes; flow does not start.
  void refusedDeckIsTheExportsBox() {
    std::string marker = (gRoot / "started").string();
    UseFlow(StandIn("marking-flow", "touch " + marker + "\n"));
    std::swap(gParams.wellpositions[0], gParams.wellpositions[2]);
    DispatchCommand(CmdFlowSimulation);
    std::swap(gParams.wellpositions[0], gParams.wellpositions[2]);
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    QVERIFY(boxes_->boxes()[0].text.find("has 0 column(s)") != std::string::npos);
    QCOMPARE(boxes_->boxes()[0].caption, std::string("OPM Flow"));
    QVERIFY(!FlowSimulationRunning());
    QVERIFY(!fs::exists(marker));
  }

  // A real flow run of the default section while the model runs again with
  // other parameters: flow's result is the default section's, the run is
  // labelled with the parameters it was started with, and the results
  // window opens.
  void modelRunDuringFlowDoesNotDisturbIt() {
    if (!haveFlow_) QSKIP("OPM Flow is not installed");
    RunDefaults();
    FlowController* flow = FlowController::instance();
    const size_t before = flow->runs().size();
    DispatchCommand(CmdFlowSimulation);
    QVERIFY(FlowSimulationRunning());
    gParams.amplitude_sl = 8;
    DispatchCommand(CmdRun);
    QVERIFY(WaitForIdle());
    QVERIFY(WaitForFlowEnd());
    QVERIFY2(boxes_->boxes().empty(), boxes_->boxes().empty() ? "" : boxes_->boxes()[0].text.c_str());
    QCOMPARE(flow->runs().size(), before + 1);
    const FlowRunRecord& run = *flow->runs().back();
    QCOMPARE(run.params.amplitude_sl, 5.0);
    QCOMPARE(run.result.finalOilTotal, fixtureResult_.finalOilTotal);
    QCOMPARE(run.result.recoveryFactor, fixtureResult_.recoveryFactor);
    QVERIFY(flow->resultsWindow() && flow->resultsWindow()->isVisible());
    QCOMPARE(flow->resultsWindow()->table()->rowCount(), static_cast<int>(flow->runs().size()));
    QVERIFY(fs::exists(fs::path(run.dir) / kFlowSummaryCsvName));

    // The next flow run is the changed section, labelled by the change.
    DispatchCommand(CmdFlowSimulation);
    QVERIFY(WaitForFlowEnd());
    QVERIFY2(boxes_->boxes().empty(), boxes_->boxes().empty() ? "" : boxes_->boxes()[0].text.c_str());
    QCOMPARE(run.number, 1);
    QCOMPARE(flow->runs().back()->label, std::string("run 2: amplitude_sl 8"));
    QVERIFY(flow->runs().back()->result.finalOilTotal != run.result.finalOilTotal);
    SetModelDefaults();
  }

  // At exit the work folders go, but not one a failure box pointed to.
  void shutDownRemovesTheWorkFolders() {
    FlowController* flow = FlowController::instance();
    const QStringList left = QDir(flow->workRoot()).entryList(QStringList{"run-*"}, QDir::Dirs);
    flow->shutDown();
    const QStringList after = QDir(flow->workRoot()).entryList(QStringList{"run-*"}, QDir::Dirs);
    QCOMPARE(after.size(), 1);  // the failed run's
    QVERIFY(left.contains(after[0]));
    for (const auto& run : flow->runs()) QVERIFY(!fs::exists(run->dir));
  }
};

QTEST_MAIN(FlowGuiTest)
#include "flowgui_test.moc"
