// One member: the base parameters with the member's values, a whole run as
// the batch tool does it, the metrics, and the member's own files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ensemble/plan.h"

// Sets the model to the plan's base parameters (defaults, then the base
// file) and keeps them for every member this process runs. 1 on success.
int LoadEnsembleBase(const EnsemblePlan& plan);

// Runs member with values (plan order) and returns the tail of its
// members.csv row: the status field ("done", "refused: <message>" or
// "failed: <message>") and the metric fields. outDir is the ensemble's
// output folder; the member's files go into outDir/members/NNNNN/.
std::string RunMember(const EnsemblePlan& plan, int64_t member, const std::vector<double>& values,
                      const std::string& outDir);

// The folder of a member's files: outDir/members/NNNNN.
std::string MemberFolder(const std::string& outDir, int64_t member);

// A number as members.csv writes it: the shortest text that reads back to
// the same double; "" for NaN.
std::string FormatNumber(double value);

// Writes the parameters in force as a parameter file that tarnek-batch
// --params reads back to the same values (every number exact). 1 on success.
int WriteExactParameterFile(const char* path);

// Test hook: a function called in the worker before member runs (to make a
// member crash, say); nullptr for none.
void SetMemberTestHook(void (*hook)(int64_t member));
