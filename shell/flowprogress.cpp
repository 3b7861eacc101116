// The progress window of a flow run: which report step flow has reached,
// the time since it started, and Cancel.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/flowsim.h"

namespace {

// Shows how far a flow run has come, in a window that does not block the rest of the program. Its
// owner calls begin, then setStep for each report step, then end; a timer refreshes the elapsed
// time in between. The window never stops flow itself: it emits cancelRequested and stays open
// until end is called.
constexpr int kTickMs = 100;

}  // namespace

FlowProgressWindow::FlowProgressWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("OPM Flow"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("OPM Flow is running on the section."), this));
  step_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  elapsed_ = new QLabel(this);
  folder_ = new QLabel(this);
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  // Keeps the Enter key from pressing Cancel by default.
  cancel_->setAutoDefault(false);
  layout->addWidget(step_);
  layout->addWidget(bar_);
  layout->addWidget(elapsed_);
  layout->addWidget(folder_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  setMinimumWidth(420);
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &FlowProgressWindow::tick);
  connect(cancel_, &QPushButton::clicked, this, &FlowProgressWindow::cancelRequested);
}

void FlowProgressWindow::begin(const QString& folder) {
  step_->setText(QStringLiteral("Starting flow..."));
  bar_->setRange(0, 0);  // busy until the first report step
  folder_->setText(QStringLiteral("Work folder: %1").arg(folder));
  cancel_->setEnabled(true);
  clock_.start();
  // Shows 0.0 s at once; the timer's first tick comes 100 ms later and needs clock_ already
  // started.
  tick();
  timer_->start();
  show();
  raise();
}

// Flow announces "Report step n/N" as it begins step n: n steps are done.
void FlowProgressWindow::setStep(int step, int count) {
  step_->setText(QStringLiteral("Report step %1 of %2").arg(step).arg(count));
  // Setting a real range also ends the busy display: step 3 of 12 fills a quarter of the bar.
  bar_->setRange(0, count);
  bar_->setValue(step);
}

void FlowProgressWindow::end() {
  timer_->stop();
  hide();
}

void FlowProgressWindow::tick() {
  elapsed_->setText(QStringLiteral("Elapsed time: %1 s").arg(static_cast<double>(clock_.elapsed()) / 1000.0, 0, 'f', 1));
}

// Escape and the window's close button arrive here. The base class is not called, so the window
// stays visible while flow is still ending.
void FlowProgressWindow::reject() { emit cancelRequested(); }

QString FlowProgressWindow::stepText() const { return step_->text(); }
QString FlowProgressWindow::elapsedText() const { return elapsed_->text(); }
