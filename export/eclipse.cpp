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
#include "export/waterflood.h"
#include "files/atomicsave.h"
#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"

namespace {

constexpr double kKPaPerBar = 100.0;
constexpr int kValuesPerLine = 8;             // keeps data lines well below 132 characters
constexpr const char* kCaption = "OPM Flow";

// Column of a value in the PVT rows: pressure kPa, oil FVF, oil viscosity cP.
constexpr int kPvtPressure = 0, kPvtBo = 2, kPvtViso = 4;

constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

using Section = FloodSection;

int CellActive(int f, int i) {
  return LayerPresent(gErosionThickness[f][i]) && gPoro[f][i] > 0.0;
}

void Refuse(const char* text) { ShowMessageBox(gMainWindow, text, kCaption, MbOk | MbIconWarning); }

// Fills the section from the model; 0 after a box saying why no runnable
// deck can be written.
int CutSection(Section& s) {
  char text[400];
  const int w1 = gParams.wellpositions[0], w3 = gParams.wellpositions[2];
  if (!gArraysAllocated || gParams.nframes < 2) {
    Refuse("The run has no layers.\nNo OPM Flow deck was written.");
    return 0;
  }
  if (w1 < 0 || w3 > gParams.nx) {
    std::snprintf(text, sizeof text,
                  "The wells at nodes %d and %d lie outside the grid (nodes 0 .. %d).\n"
                  "No OPM Flow deck was written.",
                  w1, w3, static_cast<int>(gParams.nx));
    Refuse(text);
    return 0;
  }
  const int ni = w3 - w1 + 1;
  if (ni < 2) {
    std::snprintf(text, sizeof text,
                  "The section between the first and third well has %d column(s).\n"
                  "An OPM Flow deck needs at least 2: the producer in the first\n"
                  "and the injector in the last column.\nNo OPM Flow deck was written.",
                  ni < 0 ? 0 : ni);
    Refuse(text);
    return 0;
  }
  s = CutFloodSection();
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
               s.ni, s.layers, kFloodSwtCount, connections);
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
      double x = (s.w1 + p - 0.5) * gParams.dx, y = j * kFloodCellWidth;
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
               "-- PERMY = PERMX, PERMZ = %s PERMX\nCOPY\n  'PERMX' 'PERMY' /\n"
               "  'PERMX' 'PERMZ' /\n/\n\nMULTIPLY\n  'PERMZ' %s /\n/\n\n"
               "-- collapsed and inactive cells: connect the cells above and below them\n"
               "PINCH\n  %g 'GAP' 1* 'TOPBOT' 'TOP' /\n\n",
               kVerticalPermRatio, kVerticalPermRatio, kAbsentThickness);
}

// Column `field` of the PVT table at pressure p (kPa), linear between rows.
double Interpolate(double p, int field) {
  int r = 1;
  while (r < kFloodPvtCount - 1 && FloodNumber(kFloodPvtRows[r], kPvtPressure) < p) ++r;
  const char* a = kFloodPvtRows[r - 1];
  const char* b = kFloodPvtRows[r];
  const double pa = FloodNumber(a, kPvtPressure), pb = FloodNumber(b, kPvtPressure);
  const double va = FloodNumber(a, field), vb = FloodNumber(b, field);
  return va + (p - pa) / (pb - pa) * (vb - va);
}

void WriteProps(FILE* out) {
  std::fprintf(out, "PROPS\n\n-- Sw krw kro Pcow\nSWOF\n");
  for (const char* r : kFloodSwtRows) {
    std::fprintf(out, "  %-6.10g %-8.10g %-12.10g 0\n", FloodNumber(r, 0), FloodNumber(r, 1),
                 FloodNumber(r, 2));
  }
  std::fprintf(out, "/\n\n");
  const double bubblePoint = FloodNumber(kBubblePoint);  // kPa
  const double co = FloodNumber(kOilCompressibility), cvo = FloodNumber(kOilViscositySlope);
  const double refPw = FloodNumber(kWaterRefPressure), bw = FloodNumber(kWaterFvf);
  const double cw = FloodNumber(kWaterCompressibility);
  const double vw = FloodNumber(kWaterViscosity), cvw = FloodNumber(kWaterViscositySlope);
  double boPb = Interpolate(bubblePoint, kPvtBo);
  double visPb = Interpolate(bubblePoint, kPvtViso);
  std::fprintf(out,
               "-- undersaturated oil above the bubble point %g kPa: FVF and viscosity\n"
               "-- of the IMEX table there, CO %g 1/kPa, CVO %g cP/kPa\n"
               "-- Pref(bar) Bo Co(1/bar) mu(cP) Cv(1/bar)\nPVCDO\n  %.4f %.6f %.6g %.6f %.6g /\n\n",
               bubblePoint, co, cvo, bubblePoint / kKPaPerBar, boPb, co * kKPaPerBar, visPb,
               cvo / visPb * kKPaPerBar);
  std::fprintf(out,
               "-- Pref(bar) Bw Cw(1/bar) mu(cP) Cv(1/bar)\nPVTW\n  %.4f %.6g %.6g %.6g %.6g /\n\n",
               refPw / kKPaPerBar, bw, cw * kKPaPerBar, vw, cvw / vw * kKPaPerBar);
  std::fprintf(out,
               "-- oil water gas, kg/m3\nDENSITY\n  %s %s %s /\n\n"
               "-- incompressible rock\nROCK\n  1.0 0.0 /\n\n",
               kOilDensity, kWaterDensity, kGasDensity);
}

void WriteSolution(FILE* out) {
  std::fprintf(out,
               "SOLUTION\n\n-- datum depth, its pressure (%s kPa), WOC depth\n"
               "EQUIL\n  %s %.4f %s 0 1* 0 1* 1* 0 /\n\n",
               kRefPressure, kRefDepth, FloodNumber(kRefPressure) / kKPaPerBar, kWaterOilContact);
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
               "-- oil rate at most %s m3/d, BHP at least %g bar (%s kPa)\n"
               "WCONPROD\n  'P-1' 'OPEN' 'ORAT' %.1f 4* %.1f /\n/\n\n",
               kProducerMaxOilRate, FloodNumber(kProducerMinBhp) / kKPaPerBar, kProducerMinBhp,
               FloodNumber(kProducerMaxOilRate), FloodNumber(kProducerMinBhp) / kKPaPerBar);
  std::fprintf(out,
               "-- stop the producer when its oil rate falls below 1 m3/d or its\n"
               "-- water cut exceeds %s\n"
               "WECON\n  'P-1' %s 1* %s 2* 'WELL' 'NO' /\n/\n\n",
               kProducerStopWaterCut, kProducerStopOilRate, kProducerStopWaterCut);
  std::fprintf(out,
               "-- water rate at most 1E+8 m3/d, BHP at most %g bar (%s kPa),\n"
               "-- rate set by the group's voidage replacement\n"
               "WCONINJE\n  'I-2' 'WATER' 'OPEN' 'GRUP' 1.0E+8 1* %.1f /\n/\n\n"
               "GCONINJE\n  'G1' 'WATER' 'VREP' 3* 1.0 /\n/\n\n"
               "DATES\n",
               FloodNumber(kInjectorMaxBhp) / kKPaPerBar, kInjectorMaxBhp,
               FloodNumber(kInjectorMaxBhp) / kKPaPerBar);
  for (const FloodDate& d : kFloodDates) {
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
  if (!ChooseFileToSave(owner, "Export to OPM Flow",
                        {{"OPM Flow decks (*.DATA)", "*.DATA"}, {"All files (*.*)", "*.*"}},
                        gEclipseFileName, "GetOpenFileName returned Error #", nullptr, "DATA"))
    return;
  SetCursorShape(CursorWait);
  WriteEclipseDeck(gEclipseFileName);
  SetCursorShape(CursorArrow);
}
