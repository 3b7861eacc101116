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

// [parameter][metric] Spearman coefficients, pairs with a NaN left out.
std::vector<std::vector<double>> SensitivityTable(const EnsemblePlan& plan, const DoneMembers& done);
std::string SensitivityCsv(const EnsemblePlan& plan, const std::vector<std::vector<double>>& table);

// sensitivity.csv and the charts in outDir from the rows of members.csv.
// 1 on success, else 0 after a box.
int WriteSummaryFiles(const EnsemblePlan& plan, const std::map<int64_t, std::string>& rows,
                      const std::vector<std::vector<double>>& sample, const std::string& outDir);

// tornado.{png,svg} and scatter.{png,svg} in outDir for the plan's metric.
int WriteEnsembleCharts(const EnsemblePlan& plan, const DoneMembers& done,
                        const std::vector<std::vector<double>>& table, const std::string& outDir);
