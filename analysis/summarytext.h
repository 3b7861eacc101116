// The section summary as text and as files: the tables the "Section
// Summary" window shows and copies, the JSON file of the batch tool's
// --summary and the trajectory table of --trajectory.
#pragma once
#include <string>

#include "analysis/summary.h"

const char* NetRuleName(NetRule rule);  // "sand", "permeability", "porosity", "all"
// 1 and the rule for one of those names, else 0.
int NetRuleFromName(const char* name, NetRule& rule);

// The tables, in columns aligned with spaces, one line each row.
std::string SectionSummaryText(const SectionSummary& summary);
// The per-step trajectory as CSV text (header line first).
std::string TrajectoryCsvText(const SectionSummary& summary);
// The whole summary, per-step trajectory and tracts included, as JSON.
std::string SectionSummaryJson(const SectionSummary& summary);

// The two files, saved atomically; 1 on success, else 0 after the
// "WARNING" box naming the file.
int WriteSectionSummaryJson(const char* path, const SectionSummary& summary);
int WriteTrajectoryCsv(const char* path, const SectionSummary& summary);
