/*
 * Turns the text of an ensemble's per-member CSV rows into rank correlations, a CSV table of them
 * and two charts. Text enters through TakeMembersLines, which checks each finished line against
 * the plan and its sample before filing the row under its member id; ReadMembersFile hands it a
 * whole file as one piece. MembersLines holds the progress between pieces, so StartMembersLines
 * has to come first. Done rows then become the two parallel lists of DoneMembers, and
 * SensitivityTable reduces those to one coefficient per parameter and metric, which the CSV and
 * both charts share.
 */
#include "ensemble/results.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <thread>

#include "ensemble/charts.h"
#include "files/atomicsave.h"
#include "ensemble/member.h"
#include "files/textfile.h"
#include "ensemble/metrics.h"
#include "platform/msgbox.h"

namespace {

// Both PrepareEnsembleCharts and WriteEnsembleCharts use these, so the prepared sizes match the
// drawn ones. The tornado's height follows from the number of parameters instead.
constexpr int kChartWidth = 1000, kScatterHeight = 700;  // pixels

// The result is always 0, so a caller can show the box and fail in one return statement.
int Refuse(const std::string& text) {
  ShowMessageBox(nullptr, text.c_str(), "tarnek-ensemble", MbOk | MbIconError);
  return 0;
}

std::string ParameterLabel(const VariedParameter& p) {
  const VariedParameterInfo& info = VariedParameters()[static_cast<size_t>(p.info)];
  return std::string(info.name) + " (" + info.unit + ")";
}

}  // namespace

// Readers find columns by this order: the id is field 0, the status is field 1 + the number of
// parameters, and the metrics follow. With two parameters the status is field 3 and the metrics
// start at 4.
std::string MembersHeader(const EnsemblePlan& plan) {
  std::string header = "member";
  for (const auto& p : plan.parameters) header += std::string(",") + VariedParameters()[static_cast<size_t>(p.info)].name;
  header += ",status";
  for (const char* m : MetricNames(plan.flow)) header += std::string(",") + m;
  return header;
}

// TakeMembersLines compares this text byte for byte with the start of a stored row, so a change in
// number format or quoting makes existing files count as another plan's.
std::string MemberRowHead(const EnsemblePlan& plan, int64_t member, const std::vector<double>& values) {
  std::string head = std::to_string(member);
  for (size_t k = 0; k < values.size(); ++k) head += "," + CsvField(FormatParameterValue(plan, k, values[k]));
  return head;
}

// One pass with a flag for being inside quotes. The result has at least one field: an empty line
// gives one empty field, and "a," gives two.
std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote character. The extra step of i skips
      // its second half, which would otherwise close the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else fields.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\n' && c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

namespace {

// A row as the coordinator writes it: no control characters, a known
// status, every metric empty or a whole number. A machine that crashed
// while rows were being appended can leave a line cut short, or zeros in
// place of a lost block; such a row is not trusted.
bool HasControlBytes(const std::string& line) {
  // Where char is signed, UTF-8 bytes above 0x7f are negative; the test for c >= 0 keeps them from
  // counting as control characters. A carriage return does count, so a row ending in CR LF is
  // taken as damaged.
  for (char c : line)
    if ((c >= 0 && c < 0x20) || c == 0x7f) return true;
  return false;
}

bool IsWholeRow(const std::string& row, const std::vector<std::string>& fields, size_t columns,
                size_t statusColumn) {
  if (HasControlBytes(row)) return false;
  // The exact count also keeps the status index below, and the caller's use of field 0, within the
  // list.
  if (fields.size() != columns) return false;
  const std::string& status = fields[statusColumn];
  if (status != "done" && status.rfind("refused: ", 0) != 0 && status.rfind("failed: ", 0) != 0) return false;
  for (size_t k = statusColumn + 1; k < fields.size(); ++k) {
    const std::string& f = fields[k];
    double value = 0;
    // The number must use up the whole field: "0.5x" stops at the x and the row is rejected. An
    // empty field is an absent metric and passes.
    if (!f.empty() && std::from_chars(f.data(), f.data() + f.size(), value).ptr != f.data() + f.size())
      return false;
  }
  return true;
}

bool IsMemberId(const std::string& field, long long* id) {
  // Eighteen digits always fit in a long long, so the conversion below cannot overflow.
  if (field.empty() || field.size() > 18) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  *id = std::stoll(field);
  return true;
}

}  // namespace

void StartMembersLines(MembersLines& lines, const EnsemblePlan& plan, const std::string& path) {
  lines = MembersLines{};
  lines.path = path;
  lines.header = MembersHeader(plan);
  lines.columns = SplitCsvLine(lines.header).size();
  lines.statusColumn = 1 + plan.parameters.size();
}

// Needs a sample row for every id below plan.members. After a 0, rows keeps what was added before
// the refused line and pending still holds lines already counted, so the same MembersLines cannot
// be carried on.
int TakeMembersLines(MembersLines& lines, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                     const char* data, size_t size, std::map<int64_t, std::string>& rows,
                     std::vector<int64_t>* added) {
  lines.pending.append(data, size);
  const std::string& text = lines.pending;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string row = text.substr(start, end - start);
    // Header and damaged lines are counted too, so the numbers in messages are the file's own line
    // numbers, starting at 1.
    const int line = ++lines.line;
    if (line == 1) {
      // A header a crash wrote over with zeros says nothing of the plan:
      // the rows below are still checked against it.
      if (row != lines.header && !HasControlBytes(row))
        return Refuse(lines.path + " belongs to another plan (its header differs); use another --out folder");
      if (row != lines.header) lines.damaged = "1";
      continue;
    }
    const std::vector<std::string> fields = SplitCsvLine(row);
    long long id = -1;
    // Damage only skips the line, while a sound row that does not fit the plan stops the reading
    // further down.
    if (!IsWholeRow(row, fields, lines.columns, lines.statusColumn) || !IsMemberId(fields[0], &id)) {
      lines.damaged += (lines.damaged.empty() ? "" : ", ") + std::to_string(line);
      continue;
    }
    // Ids run from 0 to members - 1; this has to be settled before id indexes the sample.
    if (id >= plan.members)
      return Refuse(lines.path + ", line " + std::to_string(line) + ": not a member row of this plan");
    // The comma at the end closes the last value: without it an expected "7,1.2" would also match
    // a stored row that begins "7,1.25".
    const std::string head = MemberRowHead(plan, id, sample[static_cast<size_t>(id)]) + ",";
    if (row.compare(0, head.size(), head) != 0)
      return Refuse(lines.path + ", line " + std::to_string(line) +
                    ": the member's values differ from this plan's (another seed or range?)");
    // emplace keeps the row already held for an id, so a repeated member neither replaces it nor
    // appears in added again.
    if (rows.emplace(id, row).second && added) added->push_back(id);
  }
  lines.pending.erase(0, start);  // a line not ended yet waits for its end
  return 1;
}

void ReportDamagedLines(const MembersLines& lines) {
  if (lines.damaged.empty()) return;
  const std::string& damaged = lines.damaged;
  // The list has a comma only when it names two or more lines, which decides between "line" and
  // "lines".
  const std::string note = lines.path + ": damaged rows left out (line" +
                           (damaged.find(',') != std::string::npos ? "s " : " ") + damaged +
                           "); their members run again";
  ShowMessageBox(nullptr, note.c_str(), "tarnek-ensemble", MbOk | MbIconWarning);
}

int ReadMembersFile(const std::string& path, const EnsemblePlan& plan,
                    const std::vector<std::vector<double>>& sample, std::map<int64_t, std::string>& rows) {
  rows.clear();
  std::FILE* file = std::fopen(path.c_str(), "r");
  // A file that does not exist is a success with no rows, as on a first run; other errors are
  // refused.
  if (!file) return errno == ENOENT ? 1 : Refuse("Cannot read " + path + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  // A last line without its end was cut off by a kill: its member runs again.
  MembersLines lines;
  StartMembersLines(lines, plan, path);
  // TakeMembersLines has already shown its box when it gives 0, so none is added here.
  if (!TakeMembersLines(lines, plan, sample, text.data(), text.size(), rows, nullptr)) return 0;
  ReportDamagedLines(lines);
  return 1;
}

int SaveTextFile(const std::string& path, const std::string& text) {
  AtomicSave save;
  std::FILE* file = BeginAtomicSave(save, path.c_str(), "w");
  if (file) std::fwrite(text.data(), 1, text.size(), file);
  if (file && CommitAtomicSave(save)) return 1;
  return Refuse("Cannot write " + path + ": " + std::strerror(save.error));
}

// Sorts indices rather than values, so each rank can be put back at its value's place. For 5, 2,
// 5, 9 the two fives share places 2 and 3, and the ranks are 2.5, 1, 2.5, 4. The values must hold
// no NaN, which has no place in the sort order; SpearmanCorrelation removes them first.
std::vector<double> AverageRanks(const std::vector<double>& values) {
  const size_t n = values.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(n);
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && values[order[j + 1]] == values[order[i]]) ++j;
    const double rank = (static_cast<double>(i + j) + 2.0) / 2.0;  // mean of ranks i+1 .. j+1
    for (size_t k = i; k <= j; ++k) ranks[order[k]] = rank;
    i = j + 1;
  }
  return ranks;
}

// Pairs with a NaN go before ranking, so both rank lists run over the same n members. For x = 1,
// 2, 3 and y = 10, 30, 20 the ranks are 1, 2, 3 and 1, 3, 2, the mean is 2, the sums are 1, 2 and
// 2, and the result is 0.5.
double SpearmanCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> a, b;
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (!std::isnan(x[i]) && !std::isnan(y[i])) a.push_back(x[i]), b.push_back(y[i]);
  if (a.size() < 2) return NAN;
  const std::vector<double> ra = AverageRanks(a), rb = AverageRanks(b);
  const double n = static_cast<double>(ra.size());
  const double mean = (n + 1) / 2;  // the mean of average ranks is always (n + 1) / 2
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < ra.size(); ++i) {
    sab += (ra[i] - mean) * (rb[i] - mean);
    saa += (ra[i] - mean) * (ra[i] - mean);
    sbb += (rb[i] - mean) * (rb[i] - mean);
  }
  // When all values of one side are equal, every rank equals the mean and its sum is exactly 0;
  // the division would be 0 by 0.
  if (saa == 0 || sbb == 0) return NAN;
  return sab / std::sqrt(saa * sbb);
}

int DoneRowMetrics(const EnsemblePlan& plan, const std::string& row, std::vector<double>& metrics) {
  const size_t p = plan.parameters.size();
  const std::vector<std::string> f = SplitCsvLine(row);
  metrics.clear();
  if (f.size() < 2 + p || f[1 + p] != "done") return 0;
  // An empty field becomes NaN instead of being skipped, so that position m stays metric m.
  for (size_t k = 2 + p; k < f.size(); ++k) metrics.push_back(f[k].empty() ? NAN : std::strtod(f[k].c_str(), nullptr));
  return 1;
}

// The map runs in order of id, so the result does not depend on the order in which members
// finished. Entry i of both lists belongs to the same member, and each id must have a row in
// sample.
DoneMembers DoneMembersOf(const std::map<int64_t, std::vector<double>>& metrics,
                          const std::vector<std::vector<double>>& sample) {
  DoneMembers done;
  for (const auto& [id, m] : metrics) {
    done.values.push_back(sample[static_cast<size_t>(id)]);
    done.metrics.push_back(m);
  }
  return done;
}

DoneMembers CollectDoneMembers(const EnsemblePlan& plan, const std::map<int64_t, std::string>& rows,
                               const std::vector<std::vector<double>>& sample) {
  std::map<int64_t, std::vector<double>> metrics;
  std::vector<double> m;
  for (const auto& [id, row] : rows)
    if (DoneRowMetrics(plan, row, m)) metrics.emplace(id, m);
  return DoneMembersOf(metrics, sample);
}

// A curve parameter's value is its index in the plan's list of files, so its coefficient depends
// on the order of that list.
std::vector<std::vector<double>> SensitivityTable(const EnsemblePlan& plan, const DoneMembers& done) {
  const size_t metrics = MetricNames(plan.flow).size();
  std::vector<std::vector<double>> table(plan.parameters.size(), std::vector<double>(metrics, NAN));
  for (size_t k = 0; k < plan.parameters.size(); ++k) {
    std::vector<double> x;
    for (const auto& v : done.values) x.push_back(v[k]);
    for (size_t m = 0; m < metrics; ++m) {
      std::vector<double> y;
      // A row too short for metric m gives NaN, and the pair drops out of that metric alone;
      // coefficients in one table row can rest on different numbers of members.
      for (const auto& row : done.metrics) y.push_back(m < row.size() ? row[m] : NAN);
      table[k][m] = SpearmanCorrelation(x, y);
    }
  }
  return table;
}

std::string SensitivityCsv(const EnsemblePlan& plan, const std::vector<std::vector<double>>& table) {
  std::string text = "parameter";
  for (const char* m : MetricNames(plan.flow)) text += std::string(",") + m;
  text += "\n";
  for (size_t k = 0; k < plan.parameters.size(); ++k) {
    text += VariedParameters()[static_cast<size_t>(plan.parameters[k].info)].name;
    for (double r : table[k]) {
      // The buffer starts empty, so a NaN coefficient leaves an empty field and the columns stay
      // in line.
      char value[32] = "";
      if (!std::isnan(r)) std::snprintf(value, sizeof value, "%.4f", r);
      text += std::string(",") + value;
    }
    text += "\n";
  }
  return text;
}

namespace {

// Carries the chart's arguments through the void pointer of the draw callback; DrawTornado casts
// it back, so the two must be paired in the SaveCharts call.
struct TornadoContext {
  int width, height;
  std::string title;
  std::vector<TornadoBar> bars;
};
void DrawTornado(DrawSurface& s, void* c) {
  auto* t = static_cast<TornadoContext*>(c);
  DrawTornadoChart(s, t->width, t->height, t->title, t->bars);
}

struct ScatterContext {
  int width, height;
  std::string title, xTitle, yTitle;
  std::vector<double> x, y;
};
void DrawScatter(DrawSurface& s, void* c) {
  auto* t = static_cast<ScatterContext*>(c);
  DrawScatterPlot(s, t->width, t->height, t->title, t->xTitle, t->yTitle, t->x, t->y);
}

}  // namespace

int WriteSummaryFiles(const EnsemblePlan& plan, const DoneMembers& done, const std::string& outDir) {
  const auto table = SensitivityTable(plan, done);
  // The table's file is synced to disk while the charts are drawn.
  int saved = 0;
  // The thread works on this function's locals by reference, so it must be joined before they go
  // out of scope.
  std::thread save([&] { saved = SaveTextFile(outDir + "/sensitivity.csv", SensitivityCsv(plan, table)); });
  const int drawn = WriteEnsembleCharts(plan, done, table, outDir);
  // saved may be read only after the join. Both jobs run to their end, so a failure of one does
  // not stop the other's files.
  save.join();
  return saved && drawn;
}

// Uses the metric's index and parameter 0 without a check, so plan.metric must name a known metric
// and the plan must vary at least one parameter.
int WriteEnsembleCharts(const EnsemblePlan& plan, const DoneMembers& done,
                        const std::vector<std::vector<double>>& table, const std::string& outDir) {
  const int metric = FindMetric(plan.metric, plan.flow);
  const std::string metricTitle = MetricTitle(metric);
  TornadoContext tornado;
  tornado.width = kChartWidth;
  tornado.height = TornadoHeight(static_cast<int>(plan.parameters.size()));
  tornado.title = "Sensitivity of " + metricTitle + ", " + std::to_string(done.values.size()) + " members";
  size_t strongest = 0;
  for (size_t k = 0; k < plan.parameters.size(); ++k) {
    const double r = table[k][static_cast<size_t>(metric)];
    tornado.bars.push_back({ParameterLabel(plan.parameters[k]), r});
    const double best = table[strongest][static_cast<size_t>(metric)];
    // Strength is the absolute value: -0.8 beats 0.5, and a tie keeps the earlier parameter. The
    // first real coefficient replaces a NaN; if all are NaN, parameter 0 is plotted and the title
    // says n/a.
    if (!std::isnan(r) && (std::isnan(best) || std::abs(r) > std::abs(best))) strongest = k;
  }

  ScatterContext scatter;
  scatter.width = kChartWidth;
  scatter.height = kScatterHeight;
  scatter.xTitle = ParameterLabel(plan.parameters[strongest]);
  scatter.yTitle = metricTitle;
  for (size_t i = 0; i < done.values.size(); ++i) {
    const double y = done.metrics[i][static_cast<size_t>(metric)];
    // These are the members the coefficient leaves out too, so the plot can show fewer points than
    // the member count in the tornado's title.
    if (std::isnan(y)) continue;
    scatter.x.push_back(done.values[i][strongest]);
    scatter.y.push_back(y);
  }
  char rho[32] = "n/a";
  const double r = table[strongest][static_cast<size_t>(metric)];
  if (!std::isnan(r)) std::snprintf(rho, sizeof rho, "%+.2f", r);
  scatter.title = metricTitle + " against " + VariedParameters()[static_cast<size_t>(plan.parameters[strongest].info)].name +
                  " (Spearman " + rho + ")";
  // The charts hold pointers to the two local contexts, so the drawing has to be over before this
  // function returns.
  return SaveCharts({{outDir + "/tornado", tornado.width, tornado.height, DrawTornado, &tornado},
                     {outDir + "/scatter", scatter.width, scatter.height, DrawScatter, &scatter}});
}

// Needs only the plan, not results, so it can run before any member is done. The sizes must stay
// equal to those in WriteEnsembleCharts.
void PrepareEnsembleCharts(const EnsemblePlan& plan) {
  PrepareCharts({{kChartWidth, TornadoHeight(static_cast<int>(plan.parameters.size()))}, {kChartWidth, kScatterHeight}});
}
