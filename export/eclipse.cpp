// ECLIPSE-format deck (METRIC units) of the section between the first and
// third well: the grid of the IMEX deck as corner-point geometry (COORD,
// ZCORN), its porosity and permeability, and the IMEX water flood written
// with ECLIPSE keywords so that OPM Flow runs it.
//
// Grid: column I = 1 .. NI is node w1 + I - 1 (NI = w3 - w1 + 1), one cell of
// 50 m across (J), layer k = 1 .. L is time step f = nframes - k (youngest
// on top). Corner depths are 2500 - elevation, each corner the mean of the
// two neighbouring nodes' time lines, exactly as in the IMEX deck. Cells
// thinner than kAbsentThickness (or without porosity) are inactive.
//
// Flood, converted from the IMEX SI template (kPa, m, days) to METRIC
// (bar, m, days): 1 bar = 100 kPa. The IMEX oil is undersaturated in the
// whole pressure range of the flood (initial 249 bar, producer limit 150 bar,
// bubble point 57.92 bar), where IMEX uses the table's FVF and viscosity at
// the bubble point with the compressibility CO and viscosity slope CVO:
// that is PVCDO, referred to the bubble point. ECLIPSE viscosibilities are
// relative slopes (1/mu dmu/dp), so CVO and CVW are divided by the
// viscosities they belong to.
#include "export/eclipse.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "export/imex.h"
#include "files/atomicsave.h"
#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

namespace {

constexpr double kDatum = 2500.0;             // m, depth = kDatum - elevation
constexpr double kCellWidth = 50.0;           // m, the one cell across the section
constexpr double kPerfThickness = 0.1;        // m, perforated only if thicker
constexpr double kPerfPorosity = 0.05;        // fraction, perforated only if more porous
constexpr double kPerfPermeability = 100.0;   // mD, perforated only if more permeable
constexpr double kKPaPerBar = 100.0;
constexpr int kValuesPerLine = 8;             // keeps data lines well below 132 characters
constexpr const char* kCaption = "OPM Flow";

// The IMEX PVT table (SI): pressure kPa, oil FVF, oil viscosity cP.
struct PvtRow {
  double pressure, bo, viso;
};
constexpr PvtRow kImexPvt[] = {
    {101.0, 1.062, 1.04},    {1480.3, 1.15, 0.975},   {3548.7, 1.207, 0.91},
    {6996.1, 1.295, 0.83},   {13886.0, 1.435, 0.69},  {17338.4, 1.5, 0.64},
    {20785.6, 1.565, 0.594}, {27680.3, 1.695, 0.51},  {34575.1, 1.827, 0.449},
    {62154.2, 2.36, 0.203},
};
constexpr double kBubblePointKPa = 5792.0;   // *PB
constexpr double kOilCompressibility = 1.2e-6;  // *CO, 1/kPa
constexpr double kOilViscositySlope = 4.6e-5;   // *CVO, cP/kPa
constexpr double kWaterFvf = 1.019;             // *BWI
constexpr double kWaterCompressibility = 2.0606e-6;  // *CW, 1/kPa
constexpr double kWaterRefKPa = 100.0;          // *REFPW
constexpr double kWaterViscosity = 0.5;         // *VWI, cP
constexpr double kWaterViscositySlope = 1.1494e-5;  // *CVW, cP/kPa

// The IMEX relative-permeability table: Sw, krw, kro.
struct RelPermRow {
  double sw, krw, kro;
};
constexpr RelPermRow kImexSwt[] = {
    {0, 0, 1},           {0.1, 0, 0.985},          {0.299, 0, 0.807},
    {0.4, 0.00043, 0.567682069}, {0.6, 0.03399, 0.05755528}, {0.745, 0.136, 0},
    {0.8, 0.26090, 0},   {1, 1, 0},
};

// The IMEX report dates after the start on 1 Jan 1990.
struct ReportDate {
  int year, month, day;
};
constexpr ReportDate kReportDates[] = {
    {1990, 1, 5},  {1990, 2, 1},  {1990, 4, 1},  {1990, 7, 1},   {1990, 10, 1},
    {1991, 1, 1},  {1991, 4, 1},  {1991, 7, 1},  {1991, 10, 1},  {1992, 1, 1},
    {1992, 4, 1},  {1992, 7, 1},  {1992, 10, 1}, {1992, 12, 19}, {1993, 1, 1},
    {1993, 4, 1},  {1993, 7, 1},  {1993, 10, 1}, {1994, 1, 1},   {1994, 4, 1},
    {1994, 7, 1},  {1994, 10, 1}, {1995, 1, 1},  {1995, 4, 1},   {1995, 7, 1},
    {1995, 10, 1}, {1996, 1, 1},  {1996, 4, 1},  {1996, 7, 1},   {1996, 10, 1},
    {1997, 1, 1},  {1997, 4, 1},  {1997, 7, 1},  {1998, 1, 1},   {1998, 7, 1},
    {1999, 1, 1},  {1999, 7, 1},  {2000, 1, 1},
};
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The section cut out for the deck.
struct Section {
  int w1 = 0, w3 = 0;  // nodes of the first and last column
  int ni = 0;          // columns
  int layers = 0;      // L = nframes - 1
  std::vector<int> producerLayers, injectorLayers;  // perforated layers k, increasing
};

int FrameOfLayer(int k) { return gParams.nframes - k; }

// A neighbour node outside 0 .. nx is replaced by the column's own node, so
// that a well at the grid's edge reads nothing outside the arrays.
double NodeElevation(int f, int node, int column) {
  if (node < 0 || node > gParams.nx) node = column;
  return gStratFrame[f][node];
}

double CornerDepth(int f, int column, int neighbour) {
  return kDatum - (gStratFrame[f][column] + NodeElevation(f, neighbour, column)) * 0.5;
}

int CellActive(int f, int i) {
  return LayerPresent(gErosionThickness[f][i]) && gPoro[f][i] > 0.0;
}

int CellPerforable(int f, int i) {
  return gErosionThickness[f][i] > kPerfThickness && gPoro[f][i] > kPerfPorosity &&
         gPerm[f][i] > kPerfPermeability;
}

void Refuse(const char* text) { ShowMessageBox(gMainWindow, text, kCaption, MbOk | MbIconWarning); }

// Fills the section from the model; 0 after a box saying why no runnable
// deck can be written.
int CutSection(Section& s) {
  char text[400];
  s.w1 = gParams.wellpositions[0];
  s.w3 = gParams.wellpositions[2];
  if (!gArraysAllocated || gParams.nframes < 2) {
    Refuse("The run has no layers.\nNo OPM Flow deck was written.");
    return 0;
  }
  if (s.w1 < 0 || s.w3 > gParams.nx) {
    std::snprintf(text, sizeof text,
                  "The wells at nodes %d and %d lie outside the grid (nodes 0 .. %d).\n"
                  "No OPM Flow deck was written.",
                  s.w1, s.w3, static_cast<int>(gParams.nx));
    Refuse(text);
    return 0;
  }
  s.ni = s.w3 - s.w1 + 1;
  s.layers = gParams.nframes - 1;
  if (s.ni < 2) {
    std::snprintf(text, sizeof text,
                  "The section between the first and third well has %d column(s).\n"
                  "An OPM Flow deck needs at least 2: the producer in the first\n"
                  "and the injector in the last column.\nNo OPM Flow deck was written.",
                  s.ni < 0 ? 0 : s.ni);
    Refuse(text);
    return 0;
  }
  for (int k = 1; k <= s.layers; ++k) {
    if (CellPerforable(FrameOfLayer(k), s.w1)) s.producerLayers.push_back(k);
    if (CellPerforable(FrameOfLayer(k), s.w3)) s.injectorLayers.push_back(k);
  }
  const char* well = s.producerLayers.empty() ? "producer" : "injector";
  int node = s.producerLayers.empty() ? s.w1 : s.w3;
  if (s.producerLayers.empty() || s.injectorLayers.empty()) {
    std::snprintf(text, sizeof text,
                  "No layer at the %s (node %d) can be perforated:\n"
                  "none is thicker than 0.1 m with a porosity above 0.05\n"
                  "and a permeability above 100 mD.\nNo OPM Flow deck was written.",
                  well, node);
    Refuse(text);
    return 0;
  }
  return 1;
}

// Writes values in lines of kValuesPerLine; `count` counts the values of the
// current keyword so that lines break alike across layers.
void PutValue(FILE* out, const char* format, double value, int& count) {
  std::fprintf(out, format, value);
  if (++count % kValuesPerLine == 0) std::fputc('\n', out);
}

void EndLine(FILE* out, int& count) {
  if (count % kValuesPerLine != 0) std::fputc('\n', out);
  count = 0;
}

void WriteHeader(FILE* out, const Section& s) {
  std::fprintf(out,
               "-- tarnek.DATA: 2D corner-point oil-water displacement (OPM Flow)\n"
               "-- This file was created by the program Tarnek v%4.2f built %s\n"
               "-- The following parameters were used:\n"
               "-- nx:            %d\n-- dx:            %d\n-- end_of_tms:    %d\n"
               "-- dt:            %d\n-- wellpositions: %d %d %d\n"
               "-- wavelength_sl: %g\n-- phase_sl:      %g\n-- amplitude_sl:  %g\n"
               "-- wavelength_ss: %g\n-- phase_ss:      %g\n-- amplitude_ss:  %g\n"
               "-- minimum_ss:    %g\n\n",
               kProgramVersion, kProgramDate, static_cast<int>(gParams.nx),
               static_cast<int>(gParams.dx), static_cast<int>(gParams.end_of_tms),
               static_cast<int>(gParams.dt), s.w1, static_cast<int>(gParams.wellpositions[1]),
               s.w3, gParams.wavelength_sl, gParams.phase_sl, gParams.amplitude_sl,
               gParams.wavelength_ss, gParams.phase_ss, gParams.amplitude_ss,
               gParams.minimum_ss);
}

void WriteRunspec(FILE* out, const Section& s) {
  int connections = s.layers;
  std::fprintf(out,
               "RUNSPEC\n\nTITLE\nTarnek section: water/oil displacement 2D\n\n"
               "DIMENS\n  %d 1 %d /\n\nOIL\nWATER\n\nMETRIC\n\n"
               "START\n  1 'JAN' 1990 /\n\n"
               "EQLDIMS\n  1 /\n\n"
               "TABDIMS\n  1 1 %d 20 /\n\n"
               "-- max wells, connections per well, groups, wells per group\n"
               "WELLDIMS\n  2 %d 1 2 /\n\nUNIFOUT\n\n",
               s.ni, s.layers, static_cast<int>(sizeof kImexSwt / sizeof kImexSwt[0]),
               connections);
}

void WriteCoord(FILE* out, const Section& s) {
  double top = 1e300, base = -1e300;
  for (int k = 1; k <= s.layers; ++k) {
    int f = FrameOfLayer(k);
    for (int i = s.w1; i <= s.w3; ++i) {
      for (int side : {i - 1, i + 1}) {
        double up = CornerDepth(f, i, side), down = CornerDepth(f - 1, i, side);
        if (up < top) top = up;
        if (down > base) base = down;
      }
    }
  }
  if (base <= top) base = top + 1.0;
  std::fprintf(out, "-- vertical pillars at the midpoints between nodes, x in model metres\nCOORD\n");
  for (int j = 0; j <= 1; ++j) {
    for (int p = 0; p <= s.ni; ++p) {
      double x = (s.w1 + p - 0.5) * gParams.dx, y = j * kCellWidth;
      std::fprintf(out, "  %.4f %.1f %.6f  %.4f %.1f %.6f\n", x, y, top, x, y, base);
    }
  }
  std::fprintf(out, "/\n\n");
}

// For each layer: the top face twice (front and back row), then the base
// face twice; each column gives its west and east corner.
void WriteZcorn(FILE* out, const Section& s) {
  std::fprintf(out, "ZCORN\n");
  for (int k = 1; k <= s.layers; ++k) {
    int f = FrameOfLayer(k);
    std::fprintf(out, "-- layer %d (step %d)\n", k, f);
    for (int face = 0; face < 2; ++face) {
      int line = f - face;
      for (int row = 0; row < 2; ++row) {
        for (int i = s.w1; i <= s.w3; ++i) {
          std::fprintf(out, "  %.6f %.6f\n", CornerDepth(line, i, i - 1),
                       CornerDepth(line, i, i + 1));
        }
      }
    }
  }
  std::fprintf(out, "/\n\n");
}

// One value per cell, layer by layer; inactive cells get `inactive`.
void WriteCellKeyword(FILE* out, const Section& s, const char* keyword, double** values,
                      const char* format) {
  std::fprintf(out, "%s\n", keyword);
  int count = 0;
  for (int k = 1; k <= s.layers; ++k) {
    int f = FrameOfLayer(k);
    std::fprintf(out, "-- layer %d (step %d)\n", k, f);
    for (int i = s.w1; i <= s.w3; ++i) {
      double v = CellActive(f, i) ? (values ? values[f][i] : 1.0) : 0.0;
      PutValue(out, format, v, count);
    }
    EndLine(out, count);
  }
  std::fprintf(out, "/\n\n");
}

void WriteGrid(FILE* out, const Section& s) {
  std::fprintf(out, "GRID\n\nINIT\n\n");
  WriteCoord(out, s);
  WriteZcorn(out, s);
  WriteCellKeyword(out, s, "ACTNUM", nullptr, " %.0f");
  WriteCellKeyword(out, s, "PORO", gPoro, " %.8g");
  WriteCellKeyword(out, s, "PERMX", gPerm, " %.8g");
  std::fprintf(out,
               "-- PERMY = PERMX, PERMZ = 0.1 PERMX\nCOPY\n  'PERMX' 'PERMY' /\n"
               "  'PERMX' 'PERMZ' /\n/\n\nMULTIPLY\n  'PERMZ' 0.1 /\n/\n\n"
               "-- collapsed and inactive cells: connect the cells above and below them\n"
               "PINCH\n  %g 'GAP' 1* 'TOPBOT' 'TOP' /\n\n",
               kAbsentThickness);
}

double Interpolate(double p, double PvtRow::*field) {
  const int n = static_cast<int>(sizeof kImexPvt / sizeof kImexPvt[0]);
  int r = 1;
  while (r < n - 1 && kImexPvt[r].pressure < p) ++r;
  const PvtRow& a = kImexPvt[r - 1];
  const PvtRow& b = kImexPvt[r];
  return a.*field + (p - a.pressure) / (b.pressure - a.pressure) * (b.*field - a.*field);
}

void WriteProps(FILE* out) {
  std::fprintf(out, "PROPS\n\n-- Sw krw kro Pcow\nSWOF\n");
  for (const RelPermRow& r : kImexSwt) {
    std::fprintf(out, "  %-6.10g %-8.10g %-12.10g 0\n", r.sw, r.krw, r.kro);
  }
  std::fprintf(out, "/\n\n");
  double boPb = Interpolate(kBubblePointKPa, &PvtRow::bo);
  double visPb = Interpolate(kBubblePointKPa, &PvtRow::viso);
  std::fprintf(out,
               "-- undersaturated oil above the bubble point %g kPa: FVF and viscosity\n"
               "-- of the IMEX table there, CO %g 1/kPa, CVO %g cP/kPa\n"
               "-- Pref(bar) Bo Co(1/bar) mu(cP) Cv(1/bar)\nPVCDO\n  %.4f %.6f %.6g %.6f %.6g /\n\n",
               kBubblePointKPa, kOilCompressibility, kOilViscositySlope,
               kBubblePointKPa / kKPaPerBar, boPb, kOilCompressibility * kKPaPerBar, visPb,
               kOilViscositySlope / visPb * kKPaPerBar);
  std::fprintf(out,
               "-- Pref(bar) Bw Cw(1/bar) mu(cP) Cv(1/bar)\nPVTW\n  %.4f %.6g %.6g %.6g %.6g /\n\n",
               kWaterRefKPa / kKPaPerBar, kWaterFvf, kWaterCompressibility * kKPaPerBar,
               kWaterViscosity, kWaterViscositySlope / kWaterViscosity * kKPaPerBar);
  std::fprintf(out,
               "-- oil water gas, kg/m3\nDENSITY\n  855 1014 1 /\n\n"
               "-- incompressible rock\nROCK\n  1.0 0.0 /\n\n");
}

void WriteSolution(FILE* out) {
  std::fprintf(out,
               "SOLUTION\n\n-- datum depth, its pressure (24882.76 kPa), WOC depth\n"
               "EQUIL\n  2493 %.4f 2700 0 1* 0 1* 1* 0 /\n\n",
               24882.76 / kKPaPerBar);
}

void WriteSummary(FILE* out) {
  std::fprintf(out,
               "SUMMARY\n\nFOPR\nFOPT\nFWPR\nFWPT\nFWCT\nFWIR\nFWIT\nFPR\nFOIP\n\n"
               "WOPR\n/\nWWPR\n/\nWWIR\n/\nWWCT\n/\nWBHP\n/\n\n");
}

void WriteCompletions(FILE* out, const char* well, int column, const std::vector<int>& layers) {
  for (int k : layers) {
    std::fprintf(out, "  '%s' %d 1 %d %d 'OPEN' 1* 1* 0.3 1* 0.0 1* 'Z' /\n", well, column, k, k);
  }
}

void WriteSchedule(FILE* out, const Section& s) {
  std::fprintf(out,
               "SCHEDULE\n\nRPTSCHED\n  'FIP=1' /\n\n"
               "WELSPECS\n  'P-1' 'G1' 1 1 1* 'OIL' /\n  'I-2' 'G1' %d 1 1* 'WATER' /\n/\n\n"
               "-- well radius 0.15 m, skin 0\nCOMPDAT\n",
               s.ni);
  WriteCompletions(out, "P-1", 1, s.producerLayers);
  WriteCompletions(out, "I-2", s.ni, s.injectorLayers);
  std::fprintf(out,
               "/\n\n"
               "-- oil rate at most 75 m3/d, BHP at least 150 bar (15000 kPa)\n"
               "WCONPROD\n  'P-1' 'OPEN' 'ORAT' 75.0 4* 150.0 /\n/\n\n"
               "-- stop the producer when its oil rate falls below 1 m3/d or its\n"
               "-- water cut exceeds 0.1\n"
               "WECON\n  'P-1' 1.0 1* 0.1 2* 'WELL' 'NO' /\n/\n\n"
               "-- water rate at most 1E+8 m3/d, BHP at most 300 bar (30000 kPa),\n"
               "-- rate set by the group's voidage replacement\n"
               "WCONINJE\n  'I-2' 'WATER' 'OPEN' 'GRUP' 1.0E+8 1* 300.0 /\n/\n\n"
               "GCONINJE\n  'G1' 'WATER' 'VREP' 3* 1.0 /\n/\n\n"
               "DATES\n");
  for (const ReportDate& d : kReportDates) {
    std::fprintf(out, "  %d '%s' %d /\n", d.day, kMonths[d.month - 1], d.year);
  }
  std::fprintf(out, "/\n\nEND\n");
}

void ReportWriteFailure(const char* path, int error) {
  char text[kFileNameSize + 200];
  std::snprintf(text, sizeof text, "Could not write the OPM Flow deck\n%s%s%s", path,
                error ? "\n" : "", error ? std::strerror(error) : "");
  ShowMessageBox(gMainWindow, text, "WARNING", MbOk | MbIconError);
}

}  // namespace

int WriteEclipseDeck(const char* path) {
  Section s;
  if (!CutSection(s)) return 0;
  AtomicSave save;
  FILE* out = BeginAtomicSave(save, path, "w");
  if (!out) {
    ReportWriteFailure(path, save.error);
    return 0;
  }
  WriteHeader(out, s);
  WriteRunspec(out, s);
  WriteGrid(out, s);
  WriteProps(out);
  WriteSolution(out);
  WriteSummary(out);
  WriteSchedule(out, s);
  // The deck replaces the old one only when written whole: a partial deck
  // would not run, and the old one is kept.
  if (!CommitAtomicSave(save)) {
    ReportWriteFailure(path, save.error);
    return 0;
  }
  return 1;
}

void ExportEclipse(WindowHandle owner) {
  if (RefuseExportWithoutRun()) return;
  std::snprintf(gEclipseFileName, sizeof gEclipseFileName, "%s", "section.DATA");
  FileDialogRequest request;
  request.owner = owner;
  request.title = "Export to OPM Flow";
  request.filters[0] = {"OPM Flow decks (*.DATA)", "*.DATA"};
  request.filters[1] = {"All files (*.*)", "*.*"};
  request.filterCount = 2;
  request.filterIndex = 1;
  request.fileName = gEclipseFileName;
  request.save = 1;
  request.pathMustExist = 1;
  request.overwritePrompt = 1;
  request.defaultExtension = "DATA";
  if (!ShowFileDialog(request)) {
    ReportFileDialogFailure(owner, "GetOpenFileName returned Error #");
    return;
  }
  SetCursorShape(CursorWait);
  WriteEclipseDeck(gEclipseFileName);
  SetCursorShape(CursorArrow);
}
