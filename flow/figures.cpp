// The final figures of a flow run and their texts: recovery, water
// breakthrough, the day the producer reaches its pressure limit; the CSV of
// the report steps and of the figures table.
#include <cmath>
#include <cstdio>
#include <string>

#include "files/textfile.h"
#include "flow/flowrun.h"

namespace {

// Tolerance on the BHP limit: flow holds the well a hair above it.
constexpr double kBhpTolerance = 0.01;  // bar

// The time at which values first reach threshold (rising when above is 1,
// falling otherwise), interpolated between the two bracketing steps; -1 never.
double FirstCrossing(const std::vector<double>& days, const std::vector<double>& values,
                     double threshold, int above) {
  for (size_t i = 0; i < values.size(); ++i) {
    bool reached = above ? values[i] >= threshold : values[i] <= threshold;
    if (!reached) continue;
    if (i == 0) return days[0];
    double a = values[i - 1], b = values[i];
    double t = (b == a) ? 1.0 : (threshold - a) / (b - a);
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
    return days[i - 1] + t * (days[i] - days[i - 1]);
  }
  return -1.0;
}

void Recovery(FlowSeries& s, double oilInPlace) {
  s.recovery.clear();
  for (double fopt : s.oilTotal) s.recovery.push_back(fopt / oilInPlace);
}

// Negative zero (flow's water cut before any water) is written as 0.
std::string Number(const char* format, double value) {
  if (value == 0.0) value = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Through the atomic save: a failed write leaves the old file as it was.
int WriteText(const char* path, const std::string& text) {
  AtomicSave save;
  FILE* out = OpenTextFileForWriting(save, path);
  if (!out) return 0;
  std::fputs(text.c_str(), out);
  return CloseWrittenTextFile(save);
}

}  // namespace

void ComputeFlowFigures(FlowResult* r) {
  Recovery(r->steps, r->oilInPlace);
  Recovery(r->reports, r->oilInPlace);
  const FlowSeries& s = r->steps;
  r->finalOilTotal = s.oilTotal.empty() ? 0.0 : s.oilTotal.back();
  r->recoveryFactor = r->oilInPlace > 0.0 ? r->finalOilTotal / r->oilInPlace : 0.0;
  r->endDays = s.days.empty() ? 0.0 : s.days.back();
  r->breakthroughDays = FirstCrossing(s.days, s.waterCut, kFlowBreakthroughWaterCut, 1);
  r->pressureLimitDays =
      FirstCrossing(s.days, s.producerBhp, FlowProducerBhpLimit() + kBhpTolerance, 0);
}

std::string FormatFlowDays(double days) {
  return days < 0.0 ? std::string("never") : Number("%.1f", days);
}

// The summary's values with six decimals, as OPM's summary tool prints them.
std::string FlowSummaryCsv(const FlowResult& r) {
  std::string csv =
      "TIME (days),FOPR (sm3/day),FOPT (sm3),FWCT,FPR (bar),WBHP:" + std::string(kFlowProducer) +
      " (bar),recovery factor\n";
  const FlowSeries& s = r.reports;
  for (size_t i = 0; i < s.days.size(); ++i) {
    for (const std::vector<double>* v :
         {&s.days, &s.oilRate, &s.oilTotal, &s.waterCut, &s.pressure, &s.producerBhp})
      csv += Number("%.6f", (*v)[i]) + ",";
    csv += Number("%.9g", s.recovery[i]) + "\n";
  }
  return csv;
}

int WriteFlowSummaryCsv(const char* path, const FlowResult& r) {
  return WriteText(path, FlowSummaryCsv(r));
}

void PrintFlowFigures(FILE* out, const FlowResult& r) {
  std::fprintf(out,
               "OPM Flow: %zu report steps to day %.1f\n"
               "FOPT: %.3f sm3\n"
               "Oil initially in place: %.3f sm3\n"
               "Recovery factor: %.6f\n"
               "Water breakthrough (water cut %g): %s%s\n"
               "Producer at its pressure limit (%g bar): %s%s\n",
               r.reports.days.size(), r.endDays, r.finalOilTotal, r.oilInPlace, r.recoveryFactor,
               kFlowBreakthroughWaterCut, FormatFlowDays(r.breakthroughDays).c_str(),
               r.breakthroughDays < 0.0 ? "" : " days", FlowProducerBhpLimit(),
               FormatFlowDays(r.pressureLimitDays).c_str(), r.pressureLimitDays < 0.0 ? "" : " days");
}

std::string FlowFiguresCsv(const std::vector<FlowTableRow>& rows) {
  std::string csv =
      "run,FOPT (sm3),oil initially in place (sm3),recovery factor,water breakthrough (days),"
      "producer at pressure limit (days),end (days)\n";
  for (const FlowTableRow& row : rows) {
    const FlowResult& r = *row.result;
    csv += CsvField(row.label) + "," + Number("%.3f", r.finalOilTotal) + "," +
           Number("%.3f", r.oilInPlace) + "," + Number("%.6f", r.recoveryFactor) + "," +
           FormatFlowDays(r.breakthroughDays) + "," + FormatFlowDays(r.pressureLimitDays) + "," +
           Number("%.1f", r.endDays) + "\n";
  }
  return csv;
}

int WriteFlowFiguresCsv(const char* path, const std::vector<FlowTableRow>& rows) {
  return WriteText(path, FlowFiguresCsv(rows));
}
