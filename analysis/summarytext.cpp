/*
 * Turns a finished SectionSummary into aligned text tables, a CSV of the time steps and a JSON
 * document, and writes the last two to disk. The text and CSV builders collect formatted pieces
 * through Append, while the JSON builder fills an ordered tree and dumps it at the end. Both
 * writers hand their complete string to WriteText, so nothing is opened until the content exists.
 * The builders only read the summary and keep no state between calls.
 */
#include "analysis/summarytext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "files/textfile.h"
#include "model/parameters.h"

namespace {

// Indexed by the NetRule value, so the order must follow the enum. NetRuleFromName accepts exactly
// these spellings, and the text and JSON output show them too.
constexpr const char* kNetRuleNames[] = {"sand", "permeability", "porosity", "all"};

// The attribute lets the compiler check the arguments from the third on against the format in the
// second. It sits on a separate declaration because GCC does not accept it in this place on a
// definition.
void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
  // One call adds at most 511 characters; vsnprintf cuts anything longer, so long tables are built
  // from many calls.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text += line;
}

// An empty group has no bulk volume and gets 0 here instead of a division by zero.
double Share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

// The last column is net bulk over bulk. Because bulk is thickness times a constant cell area, the
// total row agrees, up to rounding, with the thickness-weighted figure of the net rule in force
// when the width is positive.
void AppendVolumeRow(std::string& text, const char* name, const VolumeRow& row) {
  Append(text, "  %-22s %7d %10.2f %14.1f %14.1f %14.1f %14.1f %6.3f\n", name, row.cells, row.thickness,
         row.bulk, row.pore, row.netBulk, row.netPore, Share(row.netBulk, row.bulk));
}

// The column widths 22, 7, 10, four times 14 and 6 must match those in AppendVolumeRow, or the
// headings drift away from the numbers.
void AppendVolumeHeader(std::string& text, const char* title) {
  Append(text, "%s\n  %-22s %7s %10s %14s %14s %14s %14s %6s\n", title, "", "cells", "thick. m",
         "bulk m3", "pore m3", "net bulk m3", "net pore m3", "NTG");
}

nlohmann::ordered_json VolumeJson(const VolumeRow& row) {
  return {{"cells", row.cells},     {"thickness_m", row.thickness}, {"bulk_m3", row.bulk},
          {"pore_m3", row.pore},    {"net_bulk_m3", row.netBulk},  {"net_pore_m3", row.netPore},
          {"net_to_gross", Share(row.netBulk, row.bulk)}};
}

nlohmann::ordered_json StatsJson(const PropertyStats& s) {
  return {{"mean", s.mean}, {"p10", s.p10}, {"p50", s.p50}, {"p90", s.p90}};
}

int FaciesCodeOfRow(int row) {
  // Listed in the row order of FaciesRowName, so row 0, eroded, gives 20 and row 2, lagoon, gives
  // 1. A row outside the table gives -1.
  const int codes[kFaciesRows] = {20, 0, 1, 2, 3, 4, 5};
  return row >= 0 && row < kFaciesRows ? codes[row] : -1;
}

int WriteText(const char* path, const std::string& text) {
  // Carries the pending save from opening to closing; the result of the close is what the caller
  // gets.
  AtomicSave save;
  FILE* file = OpenTextFileForWriting(save, path);
  if (!file) return 0;
  std::fwrite(text.data(), 1, text.size(), file);
  return CloseWrittenTextFile(save);
}

}  // namespace

const char* NetRuleName(NetRule rule) {
  // A value outside the enum is shown as sand, which is also how the summary's cell test treats an
  // unknown rule.
  const int r = rule >= NetBySand && rule <= NetByAll ? rule : NetBySand;
  return kNetRuleNames[r];
}

// The match is exact, including case. A null or unknown name returns 0 and leaves rule as it was,
// so a caller's default survives.
int NetRuleFromName(const char* name, NetRule& rule) {
  for (int r = NetBySand; r <= NetByAll; ++r) {
    if (name && std::strcmp(name, kNetRuleNames[r]) == 0) {
      rule = static_cast<NetRule>(r);
      return 1;
    }
  }
  return 0;
}

std::string SectionSummaryText(const SectionSummary& s) {
  const SummaryOptions& o = s.options;
  std::string text;
  Append(text, "Section summary: %d nodes of %d m, %d time lines\n", s.nx + 1, s.dx, s.nframes);
  Append(text, "Volumes in m3 for %g m of section width; cells above the base layer with a deposit.\n",
         o.width);
  Append(text, "Net: %s (sand: median >= %g um; permeability >= %g mD; porosity >= %g)\n\n",
         NetRuleName(o.netRule), o.grainCutoff, o.permCutoff, o.poroCutoff);

  Append(text, "Net-to-gross (thickness-weighted)\n");
  Append(text, "  %-34s %6.3f\n", "sand", s.ntgSand);
  Append(text, "  %-34s %6.3f\n", "permeability cutoff", s.ntgPermeability);
  Append(text, "  %-34s %6.3f\n", "porosity cutoff", s.ntgPorosity);
  Append(text, "  %-34s %6.3f\n", "all three", s.ntgAll);
  Append(text, "  %-34s %6.3f\n\n", "net rule in force", s.ntg);

  AppendVolumeHeader(text, "Volumes by facies");
  // Facies without cells are left out. The total comes from the gross sums, which also count cells
  // whose facies code has no row, so it can exceed the sum of the rows shown.
  for (int row = 0; row < kFaciesRows; ++row)
    if (s.facies[row].cells > 0) AppendVolumeRow(text, FaciesRowName(row), s.facies[row]);
  AppendVolumeRow(text, "total", s.gross);
  text += "\n";
  AppendVolumeHeader(text, "Volumes by systems tract");
  for (int t = 0; t < kTractCount; ++t) {
    if (s.tracts[t].cells == 0) continue;
    char name[40];
    // The name column pads to 22 characters but does not cut, so a longer combined name pushes its
    // row's numbers to the right.
    std::snprintf(name, sizeof name, "%s %s", TractAbbreviation(static_cast<SystemsTract>(t)),
                  TractName(static_cast<SystemsTract>(t)));
    AppendVolumeRow(text, name, s.tracts[t]);
  }
  text += "\n";

  Append(text, "Net cells, weighted by bulk volume\n  %-18s %10s %10s %10s %10s\n", "", "mean", "P10",
         "P50", "P90");
  Append(text, "  %-18s %10.4f %10.4f %10.4f %10.4f\n", "porosity", s.porosity.mean, s.porosity.p10,
         s.porosity.p50, s.porosity.p90);
  Append(text, "  %-18s %10.1f %10.1f %10.1f %10.1f\n\n", "permeability mD", s.permeability.mean,
         s.permeability.p10, s.permeability.p50, s.permeability.p90);

  Append(text, "Sand bodies (net cells joined through cell edges)\n");
  Append(text, "  %-34s %d\n", "bodies", s.sandBodies);
  // The share is stored as 0 to 1 and printed in percent: 0.256 appears as 25.6 %.
  Append(text, "  %-34s %.1f m3, %.1f %% of the net volume\n", "largest", s.largestBodyBulk,
         100.0 * s.largestBodyShare);
  // Wells are numbered from 1 in the text, so wells 1 and 3 are entries 0 and 2 of wellNodes, the
  // same two nodes the sand-body labellers were given.
  Append(text, "  wells 1 and 3 (nodes %d and %d)      %s\n\n", s.wellNodes[0], s.wellNodes[2],
         s.wellsConnected ? "joined by one body" : "not joined");

  Append(text, "Key surfaces\n");
  if (s.surfaces.empty()) text += "  none\n";
  for (const KeySurfaceLine& k : s.surfaces)
    Append(text, "  %-5s time line %5d, time %9d  %s\n", KeySurfaceAbbreviation(k.kind), k.frame, k.time,
           KeySurfaceName(k.kind));
  Append(text, "  unconformity: %d cells rest on layers removed by erosion\n\n", s.unconformityCells);

  int classes[kTrajectoryClassCount] = {}, tracts[kTractCount] = {};
  // Starts at 1 because row 0 is the prepared state, not a step. A run with 5 time lines therefore
  // counts 4 steps.
  for (size_t j = 1; j < s.steps.size(); ++j) {
    ++classes[s.steps[j].trajectory];
    ++tracts[s.steps[j].tract];
  }
  Append(text, "Shoreline trajectory (steps)\n");
  // Both lists begin at 1, so steps with class 0 or tract 0 are counted above but not printed.
  // Unlike the volume tables, these lists do show zero counts.
  for (int c = 1; c < kTrajectoryClassCount; ++c)
    Append(text, "  %-34s %d\n", TrajectoryClassName(static_cast<TrajectoryClass>(c)), classes[c]);
  for (int t = 1; t < kTractCount; ++t)
    Append(text, "  %-34s %d\n", TractName(static_cast<SystemsTract>(t)), tracts[t]);
  return text;
}

std::string TrajectoryCsvText(const SectionSummary& s) {
  // The column order here must match the format string in the loop below.
  std::string text =
      "time_line,time,sea_level,shoreline_position,shoreline_elevation,move,rise,trajectory,systems_tract\n";
  for (size_t j = 0; j < s.steps.size(); ++j) {
    const TrajectoryStep& t = s.steps[j];
    // Numbers carry up to ten significant digits. Names go in without quotes, so one containing a
    // comma would shift the columns after it.
    Append(text, "%zu,%d,%.10g,%.10g,%.10g,%.10g,%.10g,%s,%s\n", j, t.time, t.seaLevel, t.position,
           t.elevation, t.move, t.rise, TrajectoryClassName(t.trajectory), TractAbbreviation(t.tract));
  }
  return text;
}

std::string SectionSummaryJson(const SectionSummary& s) {
  using Json = nlohmann::ordered_json;
  const SummaryOptions& o = s.options;
  // An ordered_json keeps keys in the order they are first assigned, so the order of the
  // statements below is the order in the file.
  Json root;
  root["program"] = "Tarnek";
  root["version"] = kProgramVersion;
  root["grid"] = {{"nodes", s.nx + 1}, {"dx_m", s.dx}, {"time_lines", s.nframes}};
  root["cutoffs"] = {{"grain_size_um", o.grainCutoff}, {"permeability_mD", o.permCutoff},
                     {"porosity", o.poroCutoff},       {"net", NetRuleName(o.netRule)},
                     {"width_m", o.width}};
  root["gross"] = VolumeJson(s.gross);
  root["net_to_gross"] = {{"sand", s.ntgSand},   {"permeability", s.ntgPermeability},
                          {"porosity", s.ntgPorosity}, {"all", s.ntgAll},
                          {"net", s.ntg}};
  Json facies = Json::array();
  // Every row is written, also those without cells, so the array has a fixed length; the text
  // table skips empty ones.
  for (int row = 0; row < kFaciesRows; ++row) {
    Json entry = {{"facies", FaciesRowName(row)}, {"code", FaciesCodeOfRow(row)}};
    // Merges the volume keys into the same object, after the name and code, instead of nesting
    // them.
    entry.update(VolumeJson(s.facies[row]));
    facies.push_back(entry);
  }
  root["facies"] = facies;
  Json tracts = Json::array();
  for (int t = 0; t < kTractCount; ++t) {
    const SystemsTract tract = static_cast<SystemsTract>(t);
    Json entry = {{"systems_tract", TractName(tract)}, {"abbreviation", TractAbbreviation(tract)}};
    entry.update(VolumeJson(s.tracts[t]));
    tracts.push_back(entry);
  }
  root["systems_tracts"] = tracts;
  root["porosity"] = StatsJson(s.porosity);
  root["permeability_mD"] = StatsJson(s.permeability);
  // The library reads a braced list of string-first pairs as an object and the plain list of three
  // node numbers as an array.
  root["sand_bodies"] = {{"count", s.sandBodies},
                         {"largest_bulk_m3", s.largestBodyBulk},
                         {"largest_share", s.largestBodyShare},
                         {"well_nodes", {s.wellNodes[0], s.wellNodes[1], s.wellNodes[2]}},
                         {"first_and_third_well_joined", s.wellsConnected != 0}};
  Json surfaces = Json::array();
  for (const KeySurfaceLine& k : s.surfaces)
    surfaces.push_back({{"surface", KeySurfaceAbbreviation(k.kind)},
                        {"name", KeySurfaceName(k.kind)},
                        {"time_line", k.frame},
                        {"time", k.time}});
  root["key_surfaces"] = surfaces;
  root["unconformity_cells"] = s.unconformityCells;
  Json steps = Json::array();
  // Includes step 0, which the step counts in the text leave out, so an entry's index equals its
  // time line.
  for (size_t j = 0; j < s.steps.size(); ++j) {
    const TrajectoryStep& t = s.steps[j];
    steps.push_back({{"time_line", j},
                     {"time", t.time},
                     {"sea_level_m", t.seaLevel},
                     {"shoreline_m", t.position},
                     {"shoreline_elevation_m", t.elevation},
                     {"move_m", t.move},
                     {"rise_m", t.rise},
                     {"trajectory", TrajectoryClassName(t.trajectory)},
                     {"systems_tract", TractAbbreviation(t.tract)}});
  }
  root["steps"] = steps;
  // Indents by two spaces. The library writes a number that is not finite as null.
  return root.dump(2) + "\n";
}

int WriteSectionSummaryJson(const char* path, const SectionSummary& summary) {
  return WriteText(path, SectionSummaryJson(summary));
}

int WriteTrajectoryCsv(const char* path, const SectionSummary& summary) {
  return WriteText(path, TrajectoryCsvText(summary));
}
