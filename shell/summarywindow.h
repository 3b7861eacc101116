// The "Section Summary" window: the cutoffs, a small plot of the shoreline
// trajectory (position against time, coloured by class) and the summary's
// tables as text, which "Copy" puts on the clipboard.
#pragma once
#include <QWidget>

#include "analysis/summary.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shoreline position against time, one segment per step in its class colour.
class TrajectoryPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TrajectoryPlot(QWidget* parent);
  void setSteps(const std::vector<TrajectoryStep>& steps);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TrajectoryStep> steps_;
};

class SectionSummaryWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SectionSummaryWindow(QWidget* parent);
  // Recomputes from the model with the cutoffs shown; 0 (text says why)
  // when the model holds no finished run.
  int refresh();
  const SectionSummary& summary() const { return summary_; }
  QString text() const;

  QDoubleSpinBox* grainCutoff() const { return grain_; }
  QDoubleSpinBox* permCutoff() const { return perm_; }
  QDoubleSpinBox* poroCutoff() const { return poro_; }
  QComboBox* netRule() const { return net_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* copyTrajectoryButton() const { return copyTrajectory_; }
  TrajectoryPlot* plot() const { return plot_; }

 private:
  SummaryOptions options() const;

  QDoubleSpinBox* grain_ = nullptr;
  QDoubleSpinBox* perm_ = nullptr;
  QDoubleSpinBox* poro_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  QComboBox* net_ = nullptr;
  TrajectoryPlot* plot_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* copyTrajectory_ = nullptr;
  SectionSummary summary_;
};

// The open window, nullptr when none was opened.
SectionSummaryWindow* TheSectionSummaryWindow();
