// members.csv, sensitivity.csv and the pictures made from them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ensemble/plan.h"

// "member,<parameters>,status,<metrics>"
std::string MembersHeader(const EnsemblePlan& plan);
// "<id>,<values>" of a member's row.
std::string MemberRowHead(const EnsemblePlan& plan, int64_t member, const std::vector<double>& values);

// The rows of an earlier members.csv of the same plan (for --resume): 1
// with rows by member id; 0 after a box when the file belongs to another
// plan. A missing file gives no rows; a last line cut off by a kill is
// dropped.
int ReadMembersFile(const std::string& path, const EnsemblePlan& plan,
                    const std::vector<std::vector<double>>& sample, std::map<int64_t, std::string>& rows);

// The same a piece at a time, as the file grows: the bytes are taken as
// they come, each line once it has its end.
struct MembersLines {
  std::string path, header;
  size_t columns = 0, statusColumn = 0;
  int line = 0;          // lines taken
  std::string pending;   // the start of a line not ended yet
  std::string damaged;   // the damaged lines' numbers, "3, 5"
};
void StartMembersLines(MembersLines& lines, const EnsemblePlan& plan, const std::string& path);
// Adds the whole rows among the lines that data ends to rows (and their ids
// to added, when given). 0 after a box when a line belongs to another plan.
int TakeMembersLines(MembersLines& lines, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                     const char* data, size_t size, std::map<int64_t, std::string>& rows,
                     std::vector<int64_t>* added);
// The warning that names the damaged lines left out, if there were any.
void ReportDamagedLines(const MembersLines& lines);

// Writes text to path through a temporary file renamed over it. 1 on
// success, else 0 after a box.
int SaveTextFile(const std::string& path, const std::string& text);

// Splits a CSV line (quoted fields allowed).
std::vector<std::string> SplitCsvLine(const std::string& line);

// Ranks 1 .. n with ties given the mean of their ranks.
std::vector<double> AverageRanks(const std::vector<double>& values);
// Spearman's rank correlation of x and y: the Pearson correlation of their
// average ranks; NaN when either is constant or there are fewer than 2 pairs.
double SpearmanCorrelation(const std::vector<double>& x, const std::vector<double>& y);

// The done members' values (from the sample) and metrics (from the rows).
struct DoneMembers {
  std::vector<std::vector<double>> values;   // [member][parameter]
  std::vector<std::vector<double>> metrics;  // [member][metric], NaN where absent
};
DoneMembers CollectDoneMembers(const EnsemblePlan& plan, const std::map<int64_t, std::string>& rows,
                               const std::vector<std::vector<double>>& sample);
// The metrics of a row whose status is done (1); 0 for any other row.
int DoneRowMetrics(const EnsemblePlan& plan, const std::string& row, std::vector<double>& metrics);
// The done members from their metrics by member id.
DoneMembers DoneMembersOf(const std::map<int64_t, std::vector<double>>& metrics,
                          const std::vector<std::vector<double>>& sample);

// [parameter][metric] Spearman coefficients, pairs with a NaN left out.
std::vector<std::vector<double>> SensitivityTable(const EnsemblePlan& plan, const DoneMembers& done);
std::string SensitivityCsv(const EnsemblePlan& plan, const std::vector<std::vector<double>>& table);

// sensitivity.csv and the charts in outDir from the done members. 1 on
// success, else 0 after a box.
int WriteSummaryFiles(const EnsemblePlan& plan, const DoneMembers& done, const std::string& outDir);

// Readies the charts (PrepareCharts) with a blank picture of each chart's size.
void PrepareEnsembleCharts(const EnsemblePlan& plan);
// tornado.{png,svg} and scatter.{png,svg} in outDir for the plan's metric.
int WriteEnsembleCharts(const EnsemblePlan& plan, const DoneMembers& done,
                        const std::vector<std::vector<double>>& table, const std::string& outDir);
