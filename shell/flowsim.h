// "Flow Simulation...": OPM Flow on the finished section from the desktop.
// The deck goes into a work folder of its own under the user's cache folder
// (one per run, removed at exit unless flow failed there), flow runs as a
// QProcess with an argument list, a non-modal window shows its progress
// and can cancel it, and the results window plots what it produced, beside
// the earlier flow runs of the session.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "flow/flowrun.h"
#include "model/parameters.h"

class QChart;
class QChartView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// One finished flow run of the session.
struct FlowRunRecord {
  int number = 0;
  std::string label;  // "run 2: amplitude_sl 8"
  std::string dir;    // its work folder
  ModelParameters params{};
  FlowResult result;
};

// The non-modal progress window: report step n of N, elapsed time, Cancel.
class FlowProgressWindow : public QDialog {
  Q_OBJECT
 public:
  explicit FlowProgressWindow(QWidget* parent);
  void begin(const QString& folder);
  void setStep(int step, int count);
  void end();
  QPushButton* cancelButton() const { return cancel_; }
  QString stepText() const;
  QString elapsedText() const;

 signals:
  void cancelRequested();

 protected:
  void reject() override;  // Esc and the close box cancel as the button does

 private:
  void tick();
  QLabel* step_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* folder_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
};

// The results window: six charts against time, the runs with a checkbox
// each, the final figures, Save Plot, Save Table and Keep Deck.
class FlowResultsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FlowResultsWindow(QWidget* parent);
  void addRun(const FlowRunRecord* run);
  void setRunVisible(int index, bool visible);

  int chartCount() const { return static_cast<int>(charts_.size()); }
  QChart* chart(int index) const;
  QWidget* plotArea() const { return plots_; }
  QListWidget* runList() const { return runs_; }
  QTableWidget* table() const { return table_; }
  QPushButton* savePlotButton() const { return savePlot_; }
  QPushButton* saveTableButton() const { return saveTable_; }
  QPushButton* keepDeckButton() const { return keepDeck_; }

  // The buttons' work, by path (the buttons ask for it first). 1 on
  // success, 0 after a box.
  int savePlot(const char* path);
  int saveTable(const char* path);
  int keepDeck(const char* folder);

 private:
  void savePlotCommand();
  void saveTableCommand();
  void keepDeckCommand();
  void rescale();
  const FlowRunRecord* selectedRun() const;

  std::vector<QChart*> charts_;
  std::vector<const FlowRunRecord*> shown_;
  QWidget* plots_ = nullptr;
  QListWidget* runs_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* savePlot_ = nullptr;
  QPushButton* saveTable_ = nullptr;
  QPushButton* keepDeck_ = nullptr;
};

// The session's flow runs: at most one flow process at a time.
class FlowController : public QObject {
  Q_OBJECT
 public:
  static FlowController* instance();  // created on first use; lives until exit

  void start();  // the menu command
  void cancel();
  int running() const { return process_ != nullptr; }
  const std::vector<std::unique_ptr<FlowRunRecord>>& runs() const { return runs_; }
  FlowProgressWindow* progressWindow() const { return progress_; }
  FlowResultsWindow* resultsWindow() const { return results_; }
  qint64 processId() const;
  QString workRoot() const;  // the cache folder the work folders go into
  // Ends a running flow and removes the work folders (not those of failed
  // runs, which the failure box named). Run when the program exits.
  void shutDown();

 signals:
  void runEnded(bool succeeded);

 private:
  FlowController();
  void readOutput();
  void finished(int exitCode, QProcess::ExitStatus status);
  void failedToStart();
  void endRun(bool succeeded);
  QWidget* owner() const;

  QProcess* process_ = nullptr;
  FlowProgressWindow* progress_ = nullptr;
  FlowResultsWindow* results_ = nullptr;
  std::vector<std::unique_ptr<FlowRunRecord>> runs_;
  QStringList workFolders_;
  QString dir_;
  ModelParameters params_{};
  QStringList tail_;
  int cancelled_ = 0;
  int ended_ = 0;
};

// The "Flow Simulation..." command and its menu state.
void StartFlowSimulation();
int FlowSimulationRunning();

// The folder dialog of Keep Deck; replaceable for tests (an empty result
// means cancelled).
using FlowFolderChooser = std::string (*)(QWidget* parent);
FlowFolderChooser SetFlowFolderChooser(FlowFolderChooser chooser);
