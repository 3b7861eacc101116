// OPM Flow on the finished section: the deck written into a work folder of
// its own, flow run there as a child process, and the summary it wrote
// (SMSPEC/UNSMRY) read back with OPM's reader into plain series and the
// final figures. No window: the batch tool, the ensemble runner and the
// desktop program share it; failures are reported through platform/msgbox.h
// (the batch tool's boxes go to stderr).
#pragma once
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/waterflood.h"
#include "model/parameters.h"

// The deck's name inside the work folder; flow's files take its stem.
constexpr const char* kFlowDeckName = "SECTION.DATA";
constexpr const char* kFlowCaseName = "SECTION";
constexpr const char* kFlowSummaryCsvName = "flow-summary.csv";
// The producer of the deck, and the bottom-hole pressure it may not go
// below (the water flood's limit, kPa, in the deck's bar).
constexpr const char* kFlowProducer = "P-1";
inline double FlowProducerBhpLimit() { return std::atof(kProducerMinBhp) / 100.0; }
// Water cut at which the producer counts as watered out (breakthrough).
constexpr double kFlowBreakthroughWaterCut = 0.01;
// The environment variable that names the flow program ("flow" on PATH when unset).
constexpr const char* kFlowExecutableVariable = "TARNEK_FLOW";
// The Debian package that provides flow, named when it is missing.
constexpr const char* kFlowPackage = "libopm-simulators-bin";

// The plotted quantities against time, one entry per summary time.
struct FlowSeries {
  std::vector<double> days;         // TIME, days since the start
  std::vector<double> oilRate;      // FOPR, sm3/day
  std::vector<double> oilTotal;     // FOPT, sm3
  std::vector<double> waterCut;     // FWCT, fraction
  std::vector<double> pressure;     // FPR, field average pressure, bar
  std::vector<double> producerBhp;  // WBHP of the producer, bar
  std::vector<double> recovery;     // FOPT / oil initially in place
};

struct FlowResult {
  FlowSeries steps;    // every time step flow wrote (the curves)
  FlowSeries reports;  // the report steps of the deck's schedule (the CSV)
  double oilInPlace = 0.0;   // sm3 of oil initially in place: FOIP + FOPT at the first step
  double finalOilTotal = 0.0;  // FOPT at the end, sm3
  double recoveryFactor = 0.0;  // finalOilTotal / oilInPlace
  double endDays = 0.0;
  double breakthroughDays = -1.0;   // water cut first reaches 0.01; -1 never
  double pressureLimitDays = -1.0;  // producer BHP first at its limit; -1 never
};

// ---- the whole road (batch tool, ensemble members) ---------------------------

// Writes the deck of the finished section into dir (created when missing),
// runs flow there, reads its summary into out and writes dir/flow-summary.csv.
// 1 on success; 0 after a box saying what failed (deck refusal, flow
// missing, flow's own error lines from its PRT, unreadable summary).
int RunFlowOnSection(const char* dir, FlowResult* out);

// The same with a line-by-line view of flow's output (called on the
// calling thread as lines arrive) and a cancel flag: when it becomes
// nonzero flow is ended and reaped and the result is 0 without a box.
using FlowLineHandler = void (*)(const char* line, void* context);
int RunFlowOnSectionWith(const char* dir, FlowResult* out, FlowLineHandler onLine, void* context,
                         const std::atomic<int>* cancel);

// ---- the pieces ------------------------------------------------------------------

// The deck of the finished section as dir/SECTION.DATA; dir is created when
// missing. 1 on success, 0 after the export's box.
int WriteFlowDeck(const char* dir);

// The flow program: TARNEK_FLOW when set and not empty, else "flow".
std::string FlowExecutable();
// The argument vector of a run: program, deck, --output-dir=dir.
std::vector<std::string> FlowArguments(const std::string& dir);
// The environment variables (NAME=VALUE) flow gets besides the caller's:
// a single MPI process that starts no helper daemon, and one OpenMP thread
// unless OMP_NUM_THREADS is set.
std::vector<std::string> FlowExtraEnvironment();

// From a line of flow's output "Report step  5/38 at day ..." the step and
// the count; 1 when the line is such a line.
int ParseFlowReportStep(const char* line, int* step, int* count);

// The last error lines of flow's PRT in dir (the "Error:" messages and the
// lines that follow each), at most maxLines; empty when there are none.
std::string FlowErrorLines(const char* dir, int maxLines);
// The box after flow ended with an error: its PRT's error lines (or the
// tail of its output when the PRT has none) and where the files are.
void ReportFlowFailure(const char* dir, int exitStatus, const std::string& outputTail);
// The box when flow cannot be started, naming the package that provides it.
void ReportFlowMissing(const std::string& program);

// Reads dir/SECTION.SMSPEC and .UNSMRY into out and derives the final
// figures. 1 on success; 0 after a box for a missing, empty, truncated or
// incomplete summary.
int ReadFlowSummary(const char* dir, FlowResult* out);
// The same for a summary file (.SMSPEC) by path.
int ReadFlowSummaryFile(const char* smspecPath, FlowResult* out);

// Fills recovery, oilInPlace and the final figures from the series read.
void ComputeFlowFigures(FlowResult* r);

// CSV of the report steps: a header and one row per report step.
std::string FlowSummaryCsv(const FlowResult& r);
int WriteFlowSummaryCsv(const char* path, const FlowResult& r);
// The final figures as "name: value" lines (the batch tool's stderr).
void PrintFlowFigures(FILE* out, const FlowResult& r);

// One row of the figures table: a run's label and its result.
struct FlowTableRow {
  std::string label;
  const FlowResult* result;
};
// The figures table (one run per row) as CSV, and written to path.
std::string FlowFiguresCsv(const std::vector<FlowTableRow>& rows);
int WriteFlowFiguresCsv(const char* path, const std::vector<FlowTableRow>& rows);
// A figure as the table shows it: days with one decimal, or "never".
std::string FormatFlowDays(double days);

// ---- comparing runs --------------------------------------------------------------

// "amplitude_sl 8", "wells 48 52 58": the parameters of run that differ
// from reference, in the parameter record's order.
std::vector<std::string> FlowParameterDifferences(const ModelParameters& run,
                                                  const ModelParameters& reference);
// "run 1" for the session's first flow run (reference nullptr); later runs
// "run 3: amplitude_sl 8, dt 2500" (at most three differences, then
// "+N more") or "run 2: as run 1".
std::string FlowRunLabel(int number, const ModelParameters& run, const ModelParameters* reference);
