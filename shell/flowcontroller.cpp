// The flow runs of a session: the deck into a fresh work folder, flow as a
// QProcess, its progress and end, the results kept for comparison.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "flow/flowrun.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "shell/flowsim.h"
#include "shell/shell.h"

namespace {

// Runs OPM Flow as a child process, one run at a time, from deck to charted result. start writes
// the deck to a fresh folder and launches flow; readOutput feeds the progress window meanwhile;
// finished or failedToStart then clears process_ and settles what becomes of the folder. process_
// doubles as the running flag. workFolders_ lists the folders that shutDown deletes when the
// application quits, so taking a folder off that list without deleting it keeps it on disk.
constexpr int kTailLines = 40;
constexpr int kTermGraceMs = 5000;  // terminate, then kill

FlowController* gFlowController = nullptr;

// A bare name is looked up on PATH, a path must be an executable file.
bool FlowFound(const QString& program) {
  if (program.contains('/')) {
    QFileInfo info(program);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

FlowController* FlowController::instance() {
  if (!gFlowController) gFlowController = new FlowController;
  return gFlowController;
}

FlowController::FlowController() : QObject(QCoreApplication::instance()) {
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &FlowController::shutDown);
}

QWidget* FlowController::owner() const { return static_cast<QWidget*>(gMainWindow); }

QString FlowController::workRoot() const {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("flow");
}

qint64 FlowController::processId() const { return process_ ? process_->processId() : 0; }

void FlowController::start() {
  if (process_) {  // one flow at a time: show the one that runs
    progress_->show();
    progress_->raise();
    return;
  }
  const std::string program = FlowExecutable();
  if (!FlowFound(QString::fromStdString(program))) {
    ReportFlowMissing(program);
    return;
  }
  QDir().mkpath(workRoot());
  QTemporaryDir folder(QDir(workRoot()).filePath("run-XXXXXX"));
  if (!folder.isValid()) {
    std::string text = "Could not create a work folder for OPM Flow in\n" + workRoot().toStdString();
    ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
    return;
  }
  // The folder must outlive this local object, so from here on each way out has to delete it or
  // list it in workFolders_.
  folder.setAutoRemove(false);
  const QString dir = folder.path();
  // flow reads this copy of the section: a model run started meanwhile
  // changes the arrays, not the deck.
  if (!WriteFlowDeck(dir.toLocal8Bit().constData())) {
    QDir(dir).removeRecursively();
    return;
  }
  workFolders_ << dir;
  dir_ = dir;
  // A copy taken at the start: gParams may be edited while flow runs, and the run's label must
  // describe the deck that was solved.
  params_ = gParams;
  tail_.clear();
  cancelled_ = 0;
  ended_ = 0;

  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setStandardInputFile(QProcess::nullDevice());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const std::string& entry : FlowExtraEnvironment()) {
    // Split at the first equals sign, so a value may hold more of them: A=b=c sets A to b=c.
    const size_t eq = entry.find('=');
    env.insert(QString::fromStdString(entry.substr(0, eq)), QString::fromStdString(entry.substr(eq + 1)));
  }
  process_->setProcessEnvironment(env);
  QStringList arguments;
  const std::vector<std::string> argv = FlowArguments(dir.toStdString());
  for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  connect(process_, &QProcess::readyReadStandardOutput, this, &FlowController::readOutput);
  connect(process_, &QProcess::finished, this, &FlowController::finished);
  // A process that never starts sends no finished signal, so this one error is handled here; a
  // crash arrives through finished with CrashExit.
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) failedToStart();
  });

  if (!progress_) {
    progress_ = new FlowProgressWindow(owner());
    connect(progress_, &FlowProgressWindow::cancelRequested, this, &FlowController::cancel);
  }
  progress_->begin(dir);
  // Signals are connected and the window is ready before this line, because a failure may be
  // reported from here on. argv[0] is the program; the rest went into arguments.
  process_->start(QString::fromStdString(argv[0]), arguments);
  UpdateRunMenu();
}

void FlowController::readOutput() {
  if (!process_) return;
  while (process_->canReadLine()) {
    QString line = QString::fromLocal8Bit(process_->readLine());
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    tail_ << line;
    if (tail_.size() > kTailLines) tail_.removeFirst();
    int step = 0, count = 0;
    if (ParseFlowReportStep(line.toLocal8Bit().constData(), &step, &count))
      progress_->setStep(step, count);
  }
}

// Only asks flow to end; finished sees cancelled_ and does the clean-up. A second request is
// ignored.
void FlowController::cancel() {
  if (!process_ || cancelled_) return;
  cancelled_ = 1;
  process_->terminate();
  QProcess* p = process_;
  // The process is the timer's context object: if it is deleted within the 5000 ms the callback is
  // dropped, so p never dangles.
  QTimer::singleShot(kTermGraceMs, p, [p] {
    if (p->state() != QProcess::NotRunning) p->kill();
  });
}

void FlowController::failedToStart() {
  if (!process_ || ended_) return;
  ended_ = 1;
  const std::string program = process_->program().toStdString();
  QDir(dir_).removeRecursively();
  workFolders_.removeAll(dir_);
  progress_->end();
  // deleteLater, since this runs inside a signal of the process itself.
  process_->deleteLater();
  process_ = nullptr;
  ReportFlowMissing(program);
  UpdateRunMenu();
}

// A cancelled run loses its folder at once, a failed run or an unreadable summary leaves it on
// disk for good, and a successful run keeps it until the application quits.
void FlowController::finished(int exitCode, QProcess::ExitStatus status) {
  if (!process_ || ended_) return;
  ended_ = 1;
  readOutput();
  const QString rest = QString::fromLocal8Bit(process_->readAll()).trimmed();
  if (!rest.isEmpty()) tail_ << rest;  // a last line without its line end
  const std::string dir = dir_.toStdString();
  progress_->end();
  process_->deleteLater();
  process_ = nullptr;
  if (cancelled_) {
    QDir(dir_).removeRecursively();
    workFolders_.removeAll(dir_);
    endRun(false);
    return;
  }
  if (status == QProcess::CrashExit || exitCode != 0) {
    workFolders_.removeAll(dir_);  // kept at exit: the box names it
    ReportFlowFailure(dir.c_str(), status == QProcess::CrashExit ? -1 : exitCode,
                      tail_.join('\n').toStdString());
    endRun(false);
    return;
  }
  auto run = std::make_unique<FlowRunRecord>();
  if (!ReadFlowSummary(dir.c_str(), &run->result)) {
    workFolders_.removeAll(dir_);  // kept: the box names its files
    endRun(false);
    return;
  }
  WriteFlowSummaryCsv((dir + "/" + kFlowSummaryCsvName).c_str(), run->result);
  // Only successful runs are counted: after two successes and a failure, the next success is
  // number 3.
  run->number = static_cast<int>(runs_.size()) + 1;
  run->dir = dir;
  run->params = params_;
  run->label = FlowRunLabel(run->number, params_, runs_.empty() ? nullptr : &runs_.front()->params);
  runs_.push_back(std::move(run));
  if (!results_) results_ = new FlowResultsWindow(owner());
  // The window keeps this raw pointer. Growing runs_ moves the unique_ptrs, not the records, so
  // earlier pointers stay valid.
  results_->addRun(runs_.back().get());
  results_->show();
  results_->raise();
  results_->activateWindow();
  endRun(true);
}

void FlowController::endRun(bool succeeded) {
  UpdateRunMenu();
  emit runEnded(succeeded);
}

void FlowController::shutDown() {
  if (process_) {
    ended_ = 1;
    // Disconnected first, or finished would run inside waitForFinished and report a run that is
    // being discarded.
    process_->disconnect(this);
    process_->terminate();
    // Blocks for up to 5 s, then kills and waits up to 5 s more.
    if (!process_->waitForFinished(kTermGraceMs)) {
      process_->kill();
      process_->waitForFinished(kTermGraceMs);
    }
    delete process_;
    process_ = nullptr;
  }
  for (const QString& dir : workFolders_) QDir(dir).removeRecursively();
  workFolders_.clear();
  QDir().rmdir(workRoot());  // only when nothing else is left in it
}

void StartFlowSimulation() { FlowController::instance()->start(); }

// Asks without creating the controller: no controller means no run.
int FlowSimulationRunning() { return gFlowController && gFlowController->running() ? 1 : 0; }
