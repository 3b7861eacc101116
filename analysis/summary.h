// The section read as a stratigrapher and a reservoir engineer would: the
// shoreline trajectory and systems tract of every time step, the key
// surfaces, and the reservoir summary of the finished section (net-to-gross,
// volumes per facies and per tract, property statistics over net cells,
// sand bodies and whether one joins the first and the third well).
//
// Everything is computed after the run from the model arrays and the step
// record the run keeps (model/steprecord.h); nothing here changes the model.
#pragma once
#include <cstdint>
#include <vector>

#include "analysis/tracts.h"

// How a cell counts as net for the statistics and the sand bodies.
enum NetRule : int32_t {
  NetBySand = 0,          // median grain size at or above grainCutoff (the default)
  NetByPermeability = 1,  // permeability at or above permCutoff
  NetByPorosity = 2,      // porosity at or above poroCutoff
  NetByAll = 3,           // all three at once
};

struct SummaryOptions {
  double grainCutoff = 62.5;   // micrometres; the sand-silt boundary of the Wentworth scale
  double permCutoff = 1000.0;  // millidarcy
  double poroCutoff = 0.36;    // fraction
  NetRule netRule = NetBySand;
  double width = 1.0;  // m of section width the volumes stand for (the section is 2D)
};

// Bulk and pore volume of a group of cells (m^3 for options.width metres
// of width), with the share of it that is net.
struct VolumeRow {
  int32_t cells = 0;
  double thickness = 0;  // sum of the cells' thicknesses, m
  double bulk = 0;       // m^3
  double pore = 0;       // m^3
  double netBulk = 0;    // m^3
  double netPore = 0;    // m^3
};

// Weighted by bulk volume over the net cells. Pn is the n-th percentile:
// the smallest cell value at or below which n % of the net volume lies.
struct PropertyStats {
  double mean = 0, p10 = 0, p50 = 0, p90 = 0;
};

constexpr int kFaciesRows = 7;  // eroded, nondeposition, lagoon, barrier, U. and L. shoreface, shelf

struct SectionSummary {
  SummaryOptions options;
  int32_t nx = 0, nframes = 0, dx = 0;

  // Gross: the non-empty cells above the base layer, those the decks make
  // active (thickness at least 0.00001 m and a porosity above 0).
  VolumeRow gross;
  // Thickness-weighted net-to-gross by each cutoff alone, and by the net rule.
  double ntgSand = 0, ntgPermeability = 0, ntgPorosity = 0, ntgAll = 0;
  double ntg = 0;  // by options.netRule

  VolumeRow facies[kFaciesRows];  // in the legend's order: FaciesRowOf(code)
  VolumeRow tracts[kTractCount];  // by SystemsTract

  PropertyStats porosity;      // fraction
  PropertyStats permeability;  // millidarcy

  // Sand bodies: net cells joined through shared cell edges of the
  // corner-point grid (sideways within a layer; up and down a column,
  // across empty cells between them, as the decks' PINCH joins them).
  int32_t sandBodies = 0;
  double largestBodyBulk = 0;   // m^3
  double largestBodyShare = 0;  // of the net bulk volume, 0 .. 1
  int16_t wellNodes[3] = {0, 0, 0};
  int32_t wellsConnected = 0;  // 1 when one body holds net cells at the first and the third well

  // Per time line f = 0 .. nframes - 1 (row 0: the prepared state).
  std::vector<TrajectoryStep> steps;
  std::vector<KeySurfaceLine> surfaces;  // in time order
  int32_t unconformityCells = 0;         // cells whose base is an erosional truncation
};

// Row of facies code in SectionSummary::facies (0 for eroded, 1 for no
// deposition, 2 .. 6 for lagoon .. shelf); -1 for an unknown code.
int FaciesRowOf(int code);
const char* FaciesRowName(int row);

// The summary of the section in the model arrays. 1 on success; 0 after
// reporting that the model holds no finished run.
int ComputeSectionSummary(const SummaryOptions& options, SectionSummary& summary);

// Test hook: blocks of this many rows (0: the blocks of the section's size).
void SetSummaryBlockRowsForTest(int rows);
