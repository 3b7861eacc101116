/*
 * Builds and drives one reusable window that recomputes the section summary whenever a cutoff or
 * the net rule changes. The controls are read by options(), and refresh() passes the result to
 * ComputeSectionSummary, then hands the text to the read-only box and the steps to TrajectoryPlot,
 * which paints from its own copy. The free functions at the end share gWindow, which is created on
 * the first successful show and cleared when the window is destroyed. Results are shown only while
 * the simulation is marked done and the run state is idle.
 */
#include "shell/summarywindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/summarytext.h"
#include "model/runcontrol.h"
#include "shell/mainwindow.h"
#include "shell/shell.h"

namespace {

SectionSummaryWindow* gWindow = nullptr;

// Class colours of the plot, by TrajectoryClass.
QColor ClassColour(TrajectoryClass c) {
  switch (c) {
    case TrajectoryTransgressive: return QColor(40, 150, 40);
    case TrajectoryNormalRegressive: return QColor(40, 90, 220);
    case TrajectoryForcedRegressive: return QColor(220, 40, 40);
    // Classes without a case of their own, stationary among them, share this grey.
    default: return QColor(140, 140, 140);
  }
}

// The value goes in last because setValue clamps to the range and rounds to the decimals: under
// the spin box's default maximum of 99.99, a cutoff of 1000 would become 99.99.
QDoubleSpinBox* CutoffBox(double low, double high, double value, int decimals, double step) {
  auto* box = new QDoubleSpinBox;
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setSingleStep(step);
  box->setValue(value);
  // Without tracking, valueChanged waits for Enter or loss of focus, so typing "250" causes one
  // recomputation instead of three.
  box->setKeyboardTracking(false);
  return box;
}

int ModelHoldsFinishedRun() { return gSimDone.load() && gRunState.load() == RunIdle; }

}  // namespace

TrajectoryPlot::TrajectoryPlot(QWidget* parent) : QWidget(parent) { setMinimumHeight(160); }

QSize TrajectoryPlot::sizeHint() const { return QSize(640, 200); }

void TrajectoryPlot::setSteps(const std::vector<TrajectoryStep>& steps) {
  steps_ = steps;
  update();
}

void TrajectoryPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QRect area = rect().adjusted(60, 10, -10, -40);
  p.setPen(Qt::black);
  p.drawRect(area);
  // Step 0 may have no class because no move leads to it; a later step without a class ends the
  // drawn part. Two steps are the least that give a segment.
  size_t built = 0;
  while (built < steps_.size() && (built == 0 || steps_[built].trajectory != TrajectoryNone)) ++built;
  if (built < 2) {
    p.drawText(area, Qt::AlignCenter, tr("No trajectory: the model holds no finished run"));
    return;
  }
  double lo = steps_[0].position, hi = lo;
  for (size_t j = 0; j < built; ++j) {
    lo = std::min(lo, steps_[j].position);
    hi = std::max(hi, steps_[j].position);
  }
  // A shoreline that hardly moves would make the divisor in at() zero or tiny; the range is
  // widened to 1, and t1 is kept above t0 for the same reason.
  if (hi - lo < 1.0) hi = lo + 1.0;
  const double t0 = steps_[0].time, t1 = steps_[built - 1].time > t0 ? steps_[built - 1].time : t0 + 1;
  // Maps a step to pixels. Widget y grows downward, so the height is subtracted from the bottom:
  // with lo 1000 and hi 1200, position 1150 lies three quarters of the way up.
  auto at = [&](size_t j) {
    return QPointF(area.left() + (steps_[j].time - t0) / (t1 - t0) * area.width(),
                   area.bottom() - (steps_[j].position - lo) / (hi - lo) * area.height());
  };
  p.setRenderHint(QPainter::Antialiasing);
  // Each segment takes the class of the step it ends at, so n steps give n - 1 segments.
  for (size_t j = 1; j < built; ++j) {
    p.setPen(QPen(ClassColour(steps_[j].trajectory), 2));
    p.drawLine(at(j - 1), at(j));
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::black);
  p.drawText(QRect(0, area.top(), 56, 20), Qt::AlignRight, QString::number(hi / 1000.0, 'f', 2));
  p.drawText(QRect(0, area.bottom() - 16, 56, 20), Qt::AlignRight, QString::number(lo / 1000.0, 'f', 2));
  p.drawText(QRect(0, area.center().y() - 10, 56, 20), Qt::AlignRight, tr("km"));
  p.drawText(QRect(area.left(), area.bottom() + 2, 80, 16), Qt::AlignLeft, QString::number(t0, 'f', 0));
  p.drawText(QRect(area.right() - 120, area.bottom() + 2, 120, 16), Qt::AlignRight,
             QString::number(t1, 'f', 0));
  p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), 16), Qt::AlignHCenter,
             tr("shoreline position (seaward up) against time"));
  // The class legend.
  int x = area.left();
  for (int c = 1; c < kTrajectoryClassCount; ++c) {
    const TrajectoryClass k = static_cast<TrajectoryClass>(c);
    p.setPen(QPen(ClassColour(k), 3));
    p.drawLine(x, area.bottom() + 28, x + 20, area.bottom() + 28);
    p.setPen(Qt::black);
    const QString name = TrajectoryClassName(k);
    p.drawText(x + 24, area.bottom() + 33, name);
    // Advances by 20 for the line, 4 for the gap before the name, the name's own width and 10
    // before the next entry.
    x += 34 + p.fontMetrics().horizontalAdvance(name);
  }
}

SectionSummaryWindow::SectionSummaryWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(tr("Section Summary"));
  const SummaryOptions defaults;
  grain_ = CutoffBox(0, 100000, defaults.grainCutoff, 1, 1);
  perm_ = CutoffBox(0, 1e9, defaults.permCutoff, 1, 50);
  poro_ = CutoffBox(0, 1, defaults.poroCutoff, 3, 0.005);
  // The lower limit keeps the width above zero, and so the volumes too.
  width_ = CutoffBox(0.001, 1e6, defaults.width, 3, 1);
  net_ = new QComboBox;
  // Items are added in enum order because options() casts the index straight back to a NetRule;
  // this relies on NetBySand being 0.
  for (int r = NetBySand; r <= NetByAll; ++r) net_->addItem(NetRuleName(static_cast<NetRule>(r)));

  auto* cutoffs = new QFormLayout;
  cutoffs->addRow(tr("Sand from median grain size [um]"), grain_);
  cutoffs->addRow(tr("Permeability cutoff [mD]"), perm_);
  cutoffs->addRow(tr("Porosity cutoff [v/v]"), poro_);
  cutoffs->addRow(tr("Net"), net_);
  cutoffs->addRow(tr("Section width for volumes [m]"), width_);

  plot_ = new TrajectoryPlot(this);
  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setMinimumSize(760, 360);

  copy_ = new QPushButton(tr("&Copy"));
  copyTrajectory_ = new QPushButton(tr("Copy &Trajectory"));
  auto* close = new QPushButton(tr("Close"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(copyTrajectory_);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(cutoffs);
  layout->addWidget(plot_);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);

  // Connected only after the controls are filled, since adding the first item to the combo box
  // already changes its index and would call refresh() before text_ and plot_ exist.
  for (QDoubleSpinBox* box : {grain_, perm_, poro_, width_})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
  connect(net_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(text()); });
  // Formats summary_ at the moment of the click, so it follows the last refresh, whereas Copy
  // takes the text as displayed.
  connect(copyTrajectory_, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(QString::fromStdString(TrajectoryCsvText(summary_))); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

SummaryOptions SectionSummaryWindow::options() const {
  SummaryOptions o;
  o.grainCutoff = grain_->value();
  o.permCutoff = perm_->value();
  o.poroCutoff = poro_->value();
  o.width = width_->value();
  o.netRule = static_cast<NetRule>(net_->currentIndex());
  return o;
}

int SectionSummaryWindow::refresh() {
  if (!ModelHoldsFinishedRun()) {
    // The stored summary is emptied along with the display, so that summary() and the trajectory
    // copy don't return figures of an earlier run.
    summary_ = SectionSummary{};
    text_->setPlainText(tr("The model holds no finished run."));
    plot_->setSteps({});
    return 0;
  }
  // On failure the text and the plot stay as they were.
  if (!ComputeSectionSummary(options(), summary_)) return 0;
  text_->setPlainText(QString::fromStdString(SectionSummaryText(summary_)));
  plot_->setSteps(summary_.steps);
  return 1;
}

QString SectionSummaryWindow::text() const { return text_->toPlainText(); }

SectionSummaryWindow* TheSectionSummaryWindow() { return gWindow; }

void ShowSectionSummaryWindow() {
  if (!ModelHoldsFinishedRun()) {  // the summary reports it
    SectionSummary none;
    ComputeSectionSummary(SummaryOptions{}, none);
    return;
  }
  if (!gWindow) {
    gWindow = new SectionSummaryWindow(TheMainWindow());
    // Closing only hides the window, so it is reused with its cutoffs. It is deleted with its
    // parent, the main window, and this handler then keeps gWindow from dangling.
    QObject::connect(gWindow, &QObject::destroyed, [] { gWindow = nullptr; });
  }
  // Needed on reopening as well, because RefreshSectionSummaryWindow skips a hidden window and its
  // contents may be out of date.
  gWindow->refresh();
  gWindow->show();
  gWindow->raise();
  gWindow->activateWindow();
}

void RefreshSectionSummaryWindow() {
  if (gWindow && gWindow->isVisible()) gWindow->refresh();
}
