// The results window of the session's flow runs: six charts against time
// (one curve per run), the runs with a checkbox each, the final figures,
// and the buttons that save the plot, the table and a run's files.
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "files/atomicsave.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "shell/flowsim.h"

namespace {

// Compares the session's flow runs in charts, a checkable list and a table of final figures, and
// saves them to files. addRun appends a run to shown_, to the list, to the table and as one series
// to each chart, so a single index means the same run in all of them; hiding a run must therefore
// never remove its series. Each change of the curves ends in rescale. The records are borrowed and
// must outlive the window's use of them. Files are written through atomic saves, and the outcome
// goes to the status line or a message box.
struct ChartSpec {
  const char* title;
  const char* axis;
  std::vector<double> FlowSeries::*values;
};

// The position here is also the index into charts_ and the place in the grid. Reordering the rows
// moves the charts and requires kLegendChart to follow.
const ChartSpec kCharts[] = {
    {"Oil rate", "FOPR (sm3/day)", &FlowSeries::oilRate},
    {"Cumulative oil", "FOPT (sm3)", &FlowSeries::oilTotal},
    {"Water cut", "FWCT", &FlowSeries::waterCut},
    {"Average pressure", "FPR (bar)", &FlowSeries::pressure},
    {"Producer bottom-hole pressure", "WBHP P-1 (bar)", &FlowSeries::producerBhp},
    {"Recovery factor", "FOPT / oil in place", &FlowSeries::recovery},
};
constexpr int kLegendChart = 5;  // the recovery chart names the runs

// Reused in turn when the runs outnumber them: with eight colours the ninth run (index 8) looks
// like the first.
const QColor kRunColours[] = {QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                              QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
                              QColor(227, 119, 194), QColor(127, 127, 127)};

// Same order as the cells array in addRun, which fills the columns by position.
const char* const kTableColumns[] = {"Run", "FOPT (sm3)", "Recovery factor",
                                     "Water breakthrough (days)", "Pressure limit (days)",
                                     "Oil in place (sm3)"};

std::string DefaultFolderChooser(QWidget* parent) {
  return QFileDialog::getExistingDirectory(parent, QStringLiteral("Keep Deck")).toStdString();
}

FlowFolderChooser gFolderChooser = DefaultFolderChooser;

// Each buffer is handed to the file dialog and then to the save, and starts out as the suggested
// name.
char gPlotFileName[kFileNameSize] = "flow-plot.png";
char gTableFileName[kFileNameSize] = "flow-figures.csv";

// An error of 0 means no system reason is known, and the box then shows only the path.
void ReportSaveFailure(const char* what, const std::string& path, int error) {
  std::string text = std::string("Could not write the ") + what + "\n" + path;
  if (error) text += std::string("\n") + std::strerror(error);
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
}

// Only the text is lowered, so tail must be given in lower case: "PLOT.SVG" matches ".svg".
int EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return 0;
  std::string end = text.substr(text.size() - n);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == tail;
}

// Plain decimals, as many as the tick interval needs ("%.0f" for 1000s,
// "%.2f" for 0.01s), never the exponent form.
QString LabelFormat(const QValueAxis* axis) {
  // At least two ticks, so the division below never has a zero divisor.
  const int ticks = std::max(axis->tickCount(), 2);
  const double interval = (axis->max() - axis->min()) / (ticks - 1);
  int decimals = 0;
  double scaled = interval;
  // Multiplies by ten until the interval is whole within rounding error: 0.25 becomes 2.5, then
  // 25, which gives two decimals and "%.2f". Six decimals is the limit for intervals that never
  // come out whole, such as a third.
  while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, scaled)) {
    scaled *= 10.0;
    ++decimals;
  }
  return QStringLiteral("%.%1f").arg(decimals);
}

QString Cell(const std::string& text) { return QString::fromStdString(text); }
QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

}  // namespace

// Replaces the folder dialog behind Keep Deck and returns the previous chooser so that a caller
// can put it back. Null restores the default, so gFolderChooser can always be called.
FlowFolderChooser SetFlowFolderChooser(FlowFolderChooser chooser) {
  FlowFolderChooser previous = gFolderChooser;
  gFolderChooser = chooser ? chooser : DefaultFolderChooser;
  return previous;
}

FlowResultsWindow::FlowResultsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("OPM Flow Results"));
  auto* layout = new QVBoxLayout(this);
  plots_ = new QWidget(this);
  plots_->setAutoFillBackground(true);
  auto* grid = new QGridLayout(plots_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  int index = 0;
  for (const ChartSpec& spec : kCharts) {
    auto* chart = new QChart;
    chart->setTitle(QString::fromUtf8(spec.title));
    chart->legend()->setVisible(index == kLegendChart);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Time (days)"));
    auto* y = new QValueAxis;
    y->setTitleText(QString::fromUtf8(spec.axis));
    // The x axis goes in before the y axis; rescale relies on that order when it takes axes[0] and
    // axes[1].
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* view = new QChartView(chart, plots_);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 240);
    // Three charts to a row: index 4 lands in row 1, column 1.
    grid->addWidget(view, index / 3, index % 3);
    charts_.push_back(chart);
    ++index;
  }
  layout->addWidget(plots_, 1);

  auto* bottom = new QHBoxLayout;
  runs_ = new QListWidget(this);
  runs_->setMaximumWidth(300);
  runs_->setMaximumHeight(170);
  runs_->setToolTip(QStringLiteral("Uncheck a run to hide its curves"));
  // itemChanged also fires for changes made in code, so methods that set a check state themselves
  // block the list's signals first.
  connect(runs_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    setRunVisible(runs_->row(item), item->checkState() == Qt::Checked);
  });
  bottom->addWidget(runs_);
  table_ = new QTableWidget(0, static_cast<int>(std::size(kTableColumns)), this);
  QStringList headers;
  for (const char* column : kTableColumns) headers << QString::fromUtf8(column);
  table_->setHorizontalHeaderLabels(headers);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->setMaximumHeight(170);
  bottom->addWidget(table_, 1);
  auto* buttons = new QVBoxLayout;
  savePlot_ = new QPushButton(QStringLiteral("Save Plot..."), this);
  saveTable_ = new QPushButton(QStringLiteral("Save Table..."), this);
  keepDeck_ = new QPushButton(QStringLiteral("Keep Deck..."), this);
  for (QPushButton* b : {savePlot_, saveTable_, keepDeck_}) buttons->addWidget(b);
  buttons->addStretch(1);
  bottom->addLayout(buttons);
  layout->addLayout(bottom);
  status_ = new QLabel(this);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(status_);
  connect(savePlot_, &QPushButton::clicked, this, &FlowResultsWindow::savePlotCommand);
  connect(saveTable_, &QPushButton::clicked, this, &FlowResultsWindow::saveTableCommand);
  connect(keepDeck_, &QPushButton::clicked, this, &FlowResultsWindow::keepDeckCommand);
  resize(1280, 860);
}

QChart* FlowResultsWindow::chart(int index) const {
  return index >= 0 && index < chartCount() ? charts_[static_cast<size_t>(index)] : nullptr;
}

// Takes the run's index from shown_ before anything is added; the colour, the series position, the
// list row and setRunVisible all depend on it.
void FlowResultsWindow::addRun(const FlowRunRecord* run) {
  const int index = static_cast<int>(shown_.size());
  shown_.push_back(run);
  const QColor colour = kRunColours[static_cast<size_t>(index) % std::size(kRunColours)];
  const QString label = QString::fromStdString(run->label);
  const FlowSeries& s = run->result.steps;
  for (size_t c = 0; c < charts_.size(); ++c) {
    QChart* chart = charts_[c];
    auto* series = new QLineSeries;
    series->setName(label);
    QPen pen(colour);
    pen.setWidthF(2.0);
    series->setPen(pen);
    const std::vector<double>& values = s.*(kCharts[c].values);
    QList<QPointF> points;
    // Stops at the shorter of the two vectors, so a quantity with missing values gives a shorter
    // or empty curve, not a read past the end.
    for (size_t i = 0; i < s.days.size() && i < values.size(); ++i) points << QPointF(s.days[i], values[i]);
    series->replace(points);
    chart->addSeries(series);
    // A series can be attached only to axes of a chart it already belongs to, hence after
    // addSeries. Unattached, it would not follow the ranges rescale sets.
    for (QAbstractAxis* axis : chart->axes()) series->attachAxis(axis);
  }
  QPixmap swatch(12, 12);
  swatch.fill(colour);
  auto* item = new QListWidgetItem(QIcon(swatch), label);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  {
    // Held back so that setting up the item cannot reach setRunVisible through itemChanged.
    QSignalBlocker quiet(runs_);
    item->setCheckState(Qt::Checked);
    runs_->addItem(item);
  }
  runs_->setCurrentRow(index);

  const FlowResult& r = run->result;
  const int row = table_->rowCount();
  table_->insertRow(row);
  const QString cells[] = {label,
                           Fixed(r.finalOilTotal, 1),
                           Fixed(r.recoveryFactor, 4),
                           Cell(FormatFlowDays(r.breakthroughDays)),
                           Cell(FormatFlowDays(r.pressureLimitDays)),
                           Fixed(r.oilInPlace, 0)};
  for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
    auto* cell = new QTableWidgetItem(cells[c]);
    if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, c, cell);
  }
  status_->setText(QStringLiteral("%1: files in %2").arg(label, QString::fromStdString(run->dir)));
  rescale();
}

// Called by the list's checkbox and directly by code, so it also brings the checkbox into line. An
// index outside the runs is ignored.
void FlowResultsWindow::setRunVisible(int index, bool visible) {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  for (QChart* chart : charts_) {
    // Run index and series index agree because addRun gives each chart exactly one series per run,
    // even an empty one.
    QAbstractSeries* series = chart->series().value(index);
    if (!series) continue;
    series->setVisible(visible);
    // The legend marker is hidden along with its curve, so the legend names only the runs on view.
    for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(visible);
  }
  if (QListWidgetItem* item = runs_->item(index)) {
    // Without this the new check state would come back through itemChanged and call this method
    // again.
    QSignalBlocker quiet(runs_);
    item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
  }
  rescale();
}

// Axes fit the visible curves; a flat curve gets a range around its value.
void FlowResultsWindow::rescale() {
  for (QChart* chart : charts_) {
    double x1 = 0.0, y0 = INFINITY, y1 = -INFINITY;
    for (QAbstractSeries* abstract : chart->series()) {
      auto* series = static_cast<QLineSeries*>(abstract);
      if (!series->isVisible()) continue;
      for (const QPointF& p : series->points()) {
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
      }
    }
    // No visible points leaves y0 infinite; the axis then starts from 0 to 1 instead of an
    // unusable range.
    if (!std::isfinite(y0)) y0 = 0.0, y1 = 1.0;
    // Values from 10 to 100 are drawn from zero, since 10 is below half of 100. Pressures from 180
    // to 200 keep their own range, where a zero base would flatten them.
    if (y0 > 0.0 && y0 < 0.5 * y1) y0 = 0.0;  // rates, totals and fractions from zero
    double pad = (y1 - y0) * 0.05;
    // A flat curve has no height to take 5% of, so its value is used: a constant 200 gets a pad of
    // 10 and the range 190 to 210. The floor of 0.01 covers a curve that is zero throughout.
    if (pad <= 0.0) pad = std::max(std::fabs(y1) * 0.05, 0.01);
    const QList<QAbstractAxis*> axes = chart->axes();
    auto* x = static_cast<QValueAxis*>(axes[0]);
    auto* y = static_cast<QValueAxis*>(axes[1]);
    x->setRange(0.0, x1 > 0.0 ? x1 : 1.0);
    // A base of zero gets no pad, so the axis does not dip below it: 0 to 100 becomes 0 to 105,
    // while 180 to 200 becomes 179 to 201.
    y->setRange(y0 == 0.0 ? 0.0 : y0 - pad, y1 + pad);
    // Rounds the range and may change the tick count, so the label formats below must be worked
    // out afterwards.
    x->applyNiceNumbers();
    y->applyNiceNumbers();
    x->setLabelFormat(LabelFormat(x));
    y->setLabelFormat(LabelFormat(y));
  }
}

// Falls back to the newest run when no list row is current; null only while there are no runs.
const FlowRunRecord* FlowResultsWindow::selectedRun() const {
  const int row = runs_->currentRow();
  if (row >= 0 && row < static_cast<int>(shown_.size())) return shown_[static_cast<size_t>(row)];
  return shown_.empty() ? nullptr : shown_.back();
}

// PNG or SVG by the name's extension, through the atomic save.
int FlowResultsWindow::savePlot(const char* path) {
  const std::string name(path);
  const bool svg = EndsWith(name, ".svg");
  AtomicSave save;
  if (!BeginAtomicSavePath(save, path)) {
    ReportSaveFailure("plot", name, save.error);
    return 0;
  }
  // Drawing goes to the path the atomic save hands out, not to the chosen name; the commit at the
  // end puts the file in place, and a failed drawing is aborted instead.
  const QString target = QString::fromLocal8Bit(AtomicSaveWritePath(save));
  const QSize size = plots_->size();
  bool written = true;
  if (svg) {
    QSvgGenerator generator;
    generator.setFileName(target);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(windowTitle());
    QPainter painter;
    written = painter.begin(&generator);
    if (written) {
      // Only the charts are rendered, at their present size on screen; the list, table and buttons
      // are left out. Hidden curves stay hidden in the file.
      plots_->render(&painter);
      written = painter.end();
    }
  } else {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image is saved, so all drawing is complete by
      // then.
      QPainter painter(&image);
      plots_->render(&painter);
    }
    // The format is named outright, so it does not depend on the extension of the write path.
    written = image.save(target, "PNG");
  }
  if (!written) {
    AbortAtomicSave(save);
    ReportSaveFailure("plot", name, 0);
    return 0;
  }
  if (!CommitAtomicSave(save)) {
    ReportSaveFailure("plot", name, save.error);
    return 0;
  }
  status_->setText(QStringLiteral("Plot saved as %1").arg(QString::fromStdString(name)));
  return 1;
}

// Writes all runs of the session, including those whose curves are unchecked.
int FlowResultsWindow::saveTable(const char* path) {
  std::vector<FlowTableRow> rows;
  for (const FlowRunRecord* run : shown_) rows.push_back({run->label, &run->result});
  if (!WriteFlowFiguresCsv(path, rows)) return 0;
  status_->setText(QStringLiteral("Table saved as %1").arg(QString::fromLocal8Bit(path)));
  return 1;
}

// Every file of the run's work folder (the deck, flow's output, the CSV)
// into folder, replaced together or not at all.
int FlowResultsWindow::keepDeck(const char* folder) {
  const FlowRunRecord* run = selectedRun();
  if (!run) return 0;
  QDir from(QString::fromStdString(run->dir));
  const QFileInfoList files = from.entryInfoList(QDir::Files, QDir::Name);
  std::vector<std::unique_ptr<AtomicSave>> saves;
  for (const QFileInfo& file : files) {
    // Files keep their own names in the new folder, so files of the same name there are replaced.
    const std::string target = QDir(QString::fromLocal8Bit(folder)).filePath(file.fileName()).toStdString();
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly)) {
      ReportSaveFailure("copy of", file.absoluteFilePath().toStdString(), 0);
      return 0;
    }
    const QByteArray bytes = in.readAll();
    auto save = std::make_unique<AtomicSave>();
    FILE* out = BeginAtomicSave(*save, target.c_str(), "wb");
    if (!out) {
      ReportSaveFailure("copy of the deck", target, save->error);
      return 0;
    }
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    saves.push_back(std::move(save));
  }
  // First every file is staged, and only then are all committed in one call, so the folder does
  // not end up with a mix of two runs' files.
  std::vector<AtomicSave*> all;
  for (auto& s : saves) all.push_back(s.get());
  int failed = -1;
  if (!CommitAtomicSaves(all.data(), static_cast<int>(all.size()), &failed)) {
    // failed is the index of the save that went wrong. If it stays at -1 no single file is to
    // blame, and the box names the folder.
    const AtomicSave* bad = failed >= 0 ? all[static_cast<size_t>(failed)] : nullptr;
    ReportSaveFailure("copy of the deck", bad ? bad->target : std::string(folder), bad ? bad->error : 0);
    return 0;
  }
  status_->setText(QStringLiteral("%1: deck and flow's files kept in %2")
                       .arg(QString::fromStdString(run->label), QString::fromLocal8Bit(folder)));
  return 1;
}

void FlowResultsWindow::savePlotCommand() {
  // Preselects the file type that fits the current name, counted from 1 in the order of the list
  // below: 2 for SVG, otherwise 1.
  int type = EndsWith(gPlotFileName, ".svg") ? 2 : 1;
  if (!ChooseFileToSave(static_cast<QWidget*>(this), "Save Plot",
                        {{"PNG pictures (*.png)", "*.png"}, {"SVG drawings (*.svg)", "*.svg"}},
                        gPlotFileName, "Error #", &type))
    return;
  savePlot(gPlotFileName);
}

void FlowResultsWindow::saveTableCommand() {
  if (!ChooseFileToSave(static_cast<QWidget*>(this), "Save Table",
                        {{"CSV tables (*.csv)", "*.csv"}, {"All files (*.*)", "*.*"}},
                        gTableFileName, "Error #"))
    return;
  saveTable(gTableFileName);
}

void FlowResultsWindow::keepDeckCommand() {
  const std::string folder = gFolderChooser(this);
  // An empty path means the folder dialog was cancelled.
  if (folder.empty()) return;
  keepDeck(folder.c_str());
}
