#include "export/imex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/filenames.h"
#include "files/textfile.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

constexpr double kDatum = 2500.0;            // m above the model's zero; depth = datum - z
constexpr double kPerfThickness = 0.1;       // m
constexpr double kPerfPorosity = 0.05;       // fraction
constexpr double kPerfPermeability = 100.0;  // millidarcy
constexpr int kValuesPerLine = 10;

// The columns of the grid: nodes w1 .. w3. The corner depths also read the
// nodes beside them; at the ends of the grid a column's own node stands in.
struct DeckColumns {
  int first, last;  // w1, w3
  int layers;       // L = nframes - 1
};

// Per-layer records of the producer (node w1) and injector (node w3)
// columns, indexed by layer k - 1.
struct WellColumn {
  double poro[kImexMaxFrames];
  double thickness[kImexMaxFrames];
  double perm[kImexMaxFrames];
};

WellColumn gProducer;
WellColumn gInjector;

int WestOf(int i) { return std::max(i - 1, 0); }
int EastOf(int i) { return std::min(i + 1, static_cast<int>(gParams.nx)); }

// Absent cells are written as zero.
int CellPresent(int f, int i) { return LayerPresent(gErosionThickness[f][i]); }

void WriteHeader(FILE* out) {
  const ModelParameters& p = gParams;
  std::fputs("******************************************************************************\n", out);
  std::fputs("** mxtarnek.dat:   2D cornerpoint OilWater displacement\n", out);
  std::fputs("******************************************************************************\n", out);
  std::fprintf(out, "** This file was created by the program Tarnek v%4.2f built %s\n", kProgramVersion,
               kProgramDate);
  std::fputs("** The following parameters were used:\n", out);
  std::fprintf(out, "** nx: \t\t\t  %d\n", p.nx);
  std::fprintf(out, "** end_of_tms:    %ld\n", static_cast<long>(p.end_of_tms));
  std::fprintf(out, "** dt:            %ld\n", static_cast<long>(p.dt));
  std::fprintf(out, "** wellpositions:\t%d %d %d\n", p.wellpositions[0], p.wellpositions[1],
               p.wellpositions[2]);
  std::fprintf(out, "** wavelength_sl: %g\n", p.wavelength_sl);
  std::fprintf(out, "** phase_sl:      %g\n", p.phase_sl);
  std::fprintf(out, "** amplitude_sl:  %g\n", p.amplitude_sl);
  std::fprintf(out, "** wavelength_ss: %g\n", p.wavelength_ss);
  std::fprintf(out, "** phase_ss:      %g\n", p.phase_ss);
  std::fprintf(out, "** amplitude_ss   %g\n", p.amplitude_ss);
  std::fprintf(out, "** minimum_ss     %g\n", p.minimum_ss);
}

void WriteControlGroup(FILE* out) {
  std::fputs(
      "\n"
      "** INPUT/OUTPUT CONTROL GROUP\n"
      "\n"
      "*TITLE1\n"
      "'IMEX Tarnek Data Set'\n"
      "*TITLE2\n"
      "'Water/Oil displacement 2D'\n"
      "\n"
      "*NOLIST\n"
      "*RANGECHECK *ON\n"
      "*INUNIT *SI\n"
      "\n"
      "*WPRN      *WELL   *TIME\n"
      "*WPRN      *GRID   0\n"
      "*OUTPRN    *GRID   *NONE\n"
      "*OUTPRN    *WELL   *BRIEF\n"
      "\n"
      "*WSRF\t*WELL\t*TIME\n"
      "*WSRF\t*GRID *TIME\n"
      "*OUTSRF\t*GRID\t*SW\t*SO\t*PRES\n"
      "\n"
      "** RESERVOIR DESCRIPTION KEYWORD GROUP\n"
      "\n",
      out);
}

void WriteGridHeader(FILE* out, const DeckColumns& c) {
  std::fprintf(out, "*GRID *CORNER %d 1 %d\n", c.last - c.first + 1, c.layers);
  std::fputs("*KDIR *DOWN\n\n", out);
  std::fprintf(out, "*DI *CON  %d\n", gParams.dx);
  std::fputs("\n*DJ *CON  50\n\n*ZCORN\n", out);
}

// One face of every column, twice (front and back row of the one-cell-wide
// grid). Each corner is the mean elevation of the two nodes beside it.
void WriteFace(FILE* out, const DeckColumns& c, const double* z) {
  for (int row = 0; row < 2; ++row) {
    for (int i = c.first; i <= c.last; ++i) {
      double west = kDatum - (z[i] + z[WestOf(i)]) * 0.5;
      double east = kDatum - (z[i] + z[EastOf(i)]) * 0.5;
      std::fprintf(out, "%7.2f %7.2f\n", west, east);
    }
  }
}

void WriteCornerDepths(FILE* out, const DeckColumns& c) {
  for (int k = 1; k <= c.layers; ++k) {
    int f = gParams.nframes - k;
    std::fprintf(out, "** LAYER %d (iter #%d)\n", k, f);
    WriteFace(out, c, gStratFrame[f]);      // top face
    WriteFace(out, c, gStratFrame[f - 1]);  // base face
  }
}

// One property block: ten values a line, every layer closed by a line end.
template <typename Value>
void WriteLayerValues(FILE* out, const DeckColumns& c, int f, const char* format, Value value) {
  int written = 0;
  for (int i = c.first; i <= c.last; ++i) {
    std::fprintf(out, format, CellPresent(f, i) ? value(f, i) : 0.0);
    if (++written % kValuesPerLine == 0) std::fputs("\n", out);
  }
  std::fputs("\n", out);
}

void WritePorosity(FILE* out, const DeckColumns& c) {
  std::fputs("*POR *ALL\n", out);
  for (int k = 1; k <= c.layers; ++k) {
    int f = gParams.nframes - k;
    std::fprintf(out, "** LAYER %d (iter #%d)\n", k, f);
    WriteLayerValues(out, c, f, " %4.2f", [](int ff, int i) { return gPoro[ff][i]; });
    gProducer.poro[k - 1] = gPoro[f][c.first];
    gInjector.poro[k - 1] = gPoro[f][c.last];
  }
}

void WritePermeability(FILE* out, const DeckColumns& c) {
  std::fputs("*PERMI *ALL\n", out);
  for (int k = 1; k <= c.layers; ++k) {
    int f = gParams.nframes - k;
    std::fprintf(out, "** LAYER %d (iteration #%d)\n", k, f);
    WriteLayerValues(out, c, f, " %6.1f", [](int ff, int i) { return gPerm[ff][i]; });
    gProducer.perm[k - 1] = gPerm[f][c.first];
    gProducer.thickness[k - 1] = gErosionThickness[f][c.first];
    gInjector.perm[k - 1] = gPerm[f][c.last];
    gInjector.thickness[k - 1] = gErosionThickness[f][c.last];
  }
}

void WriteTemplate(FILE* out, const DeckColumns& c) {
  std::fputs(
      "*PERMJ *EQUALSI\n"
      "*PERMK *EQUALSI * 0.1\n"
      "\n"
      "\n"
      "**-----------------------------------------------\n"
      "**COMPONENT PROPERTIES KEYWORD GROUP\n"
      "**-----------------------------------------------\n"
      "\n"
      "\n"
      "*MODEL *OILWATER            ** Solve two equations.\n"
      "\n"
      "*PVT \n"
      "\n"
      "** Dit komt uit de IMEX manual.\n"
      "  ** p      rs      bo       eg      viso      visg\n"
      "  101.0   0.178   1.062     1.1     1.04     0.0080\n"
      " 1480.3   16.1    1.15     14.7     0.975    0.0096\n"
      " 3548.7   32.0    1.207    28.4     0.91     0.0112\n"
      " 6996.1   66.1    1.295    55.7     0.83     0.0140\n"
      "13886.0   113.2   1.435   110.3     0.69     0.0189\n"
      "17338.4   138.0   1.5     137.6     0.64     0.0208\n"
      "20785.6   165.6   1.565   164.9     0.594    0.0228\n"
      "27680.3   226.1   1.695   219.5     0.51     0.0268\n"
      "34575.1   288.1   1.827   274.3     0.449    0.0309\n"
      "62154.2   531.3   2.36    461.3     0.203    0.0470\n"
      "\n"
      "\n"
      "*DENSITY *OIL \t855 \n"
      "*DENSITY *WATER \t1014 \n"
      "*DENSITY *GAS\t1\n"
      "*CO \t1.2E-6 \n"
      "*CVO \t4.6000E-5 \n"
      "*BWI \t1.019 \n"
      "*CW \t2.0606E-6 \n"
      "*REFPW \t100 \n"
      "*VWI \t0.5\n"
      "*CVW \t1.1494E-5\n"
      "**GORINT\t30.5\n"
      "\n"
      "** ROCK-FLUID DATA KEYWORD GROUP\n"
      "** Copied from Triton Field exercise; typical Brent-type field\n"
      "\n"
      "*ROCKFLUID\n"
      "\n"
      "*RPT \n"
      "*SWT \n"
      "\n"
      "**Sw       krw\tkro\n"
      "0         0        1\n"
      "0.1       0        0.985\n"
      "0.299     0        0.807\n"
      "0.4       0.00043  0.567682069\n"
      "0.6       0.03399  0.05755528\n"
      "0.745     0.136    0\n"
      "0.8       0.26090  0\n"
      "1         1        0\n"
      "\n"
      "**\t*KROIL *STONE2 *SWSG\n"
      "\n"
      "**INITIAL CONDITION KEYWORD GROUP\n"
      "\n"
      "*INITIAL\n"
      "*VERTICAL *DEPTH_AVE\n"
      "*WATER_OIL\t\t \t** Use vertical equilibrium calculation. \n"
      "*PB \t\t*CON 5792 \t** Bubble point pressure \n"
      "*REFDEPTH  \t2493  \t** Give a reference depth and \n"
      "*REFPRES \t24882.76  \t** associated pressure.  \n"
      "*DWOC \t2700\n"
      "\n"
      "**-------------------------------\n"
      "**NUMERICAL KEYWORD GROUP\n"
      "**-------------------------------\n"
      "*NUMERICAL\n"
      "\n"
      "*MAXSTEPS 3000\n"
      "*NORM *SATUR 0.25\n"
      "\n"
      "**-------------------------------\n"
      "**WELL DATA KEYWORD GROUP\n"
      "**-------------------------------\n"
      "\n"
      "*RUN\n"
      "*DATE 1990 01 01\n"
      "\n"
      "*GROUP 'g1' *ATTACHTO 'field'   **Define gathering centre for voidage replacement.\n"
      "*WELL      1 'P-1'    *VERT  1  1\t*ATTACHTO 'g1'\n",
      out);
  std::fprintf(out, "*WELL      2 'I-2'    *VERT  %d  1\t*ATTACHTO 'g1'\n", c.last - c.first + 1);
}

// Layers, top down, whose thickness, porosity and permeability at the well's
// column all pass the thresholds.
void WritePerforations(FILE* out, const DeckColumns& c, const WellColumn& well) {
  for (int k = 1; k <= c.layers; ++k) {
    if (well.thickness[k - 1] > kPerfThickness && well.poro[k - 1] > kPerfPorosity &&
        well.perm[k - 1] > kPerfPermeability)
      std::fprintf(out, "    %d   1.\n", k);
  }
}

void WriteProducer(FILE* out, const DeckColumns& c) {
  std::fputs(
      "\n"
      "**--------------- PRODUCERS ------------------\n"
      "\n"
      "*PRODUCER 1\n"
      "*OPERATE *MAX *STL 75 \t\t\t\t** Initially, operate on a rate constraint.\n"
      "*OPERATE *MIN *BHP 15000 \t\t\t** If the BHP falls below xx, switch ** to a minimum "
      "pressure constraint.  \n"
      "*MONITOR *MIN *OIL 1.0 *STOP \t\t** When the oil rate falls below 1 bbl/D ** stop the "
      "simulation.  \n"
      "**MONITOR *BACKFLOW *SHUTIN     \t** Stop if backflow occurs. \n"
      "*MONITOR *WCUT 0.1  *STOP\t\t\t** Stop when watercut more then 10%\n"
      "\n"
      "**             rad   geofac   wfrac    skin\n"
      "*GEOMETRY *K  0.15  0.37    1.0     0.0\n"
      "*PERFV *GEO 1\n"
      "**  kf    ff\n",
      out);
  WritePerforations(out, c, gProducer);
}

void WriteInjector(FILE* out, const DeckColumns& c) {
  std::fputs(
      "\n"
      "**--------------- INJECTORS ------------------\n"
      "*INJECTOR *MOBWEIGHT 2\t\t\t** Injector 2 matches the voidage from producer 1\n"
      "*INCOMP  *WATER\n"
      "*OPERATE *MAX\t*STW  1E+8\n"
      "*OPERATE *MAX\t*BHP  30000\n"
      "**MONITOR *BACKFLOW *SHUTIN  \n"
      "\t**             rad   geofac   wfrac    skin\n"
      "\t*GEOMETRY *K  0.1500  0.37    1.0      0.0\n"
      "\t*PERFV *GEO 2\n",
      out);
  WritePerforations(out, c, gInjector);
}

void WriteSchedule(FILE* out) {
  std::fputs(
      "\n"
      "**\n"
      "**\t*DTMAX 180.\n"
      "**\t*DTMIN .001\n"
      "**\t*DTWELL 1.0\n"
      "\n",
      out);
  static const char* const kDates[] = {
      "1990 01 05", "1990 02 01", "1990 04 01", "1990 07 01", "1990 10 01", "1991 01 01",
      "1991 04 01", "1991 07 01", "1991 10 01", "1992 01 01", "1992 04 01", "1992 07 01",
      "1992 10 01", "1992 12 19", "1993 01 01", "1993 04 01", "1993 07 01", "1993 10 01",
      "1994 01 01", "1994 04 01", "1994 07 01", "1994 10 01", "1995 01 01", "1995 04 01",
      "1995 07 01", "1995 10 01", "1996 01 01", "1996 04 01", "1996 07 01", "1996 10 01",
      "1997 01 01", "1997 04 01", "1997 07 01", "1998 01 01", "1998 07 01", "1999 01 01",
      "1999 07 01", "2000 01 01",
  };
  for (const char* date : kDates) std::fprintf(out, "*DATE %s\n", date);
  std::fputs("\n\n*STOP\n", out);
}

// The deck's columns, or 0 after a box when the well positions leave the
// grid (0 <= w1 <= w3 <= nx is needed).
int DeckColumnsFromWells(DeckColumns& c) {
  c.first = gParams.wellpositions[0];
  c.last = gParams.wellpositions[2];
  c.layers = gParams.nframes - 1;
  if (c.first >= 0 && c.first <= c.last && c.last <= gParams.nx) return 1;
  char text[160];
  std::snprintf(text, sizeof text,
                "Well positions %d and %d do not span the grid 0 .. %d.\nNothing written.",
                c.first, c.last, gParams.nx);
  ShowMessageBox(gMainWindow, text, "WARNING", MbOk | MbIconError);
  return 0;
}

}  // namespace

int RefuseExportWithoutRun() {
  if (gSimDone.load()) return 0;
  ShowMessageBox(gMainWindow, "No simulation done.\nNothing to write.", "IMEX", MbOk | MbIconNone);
  return 1;
}

int ChooseImexFile(WindowHandle owner) {
  std::strcpy(gImexFileName, "imex.dat");
  FileDialogRequest request;
  request.owner = owner;
  request.title = "Save IMEX data file";
  request.filters[0] = {"Ascii data files (*.dat)", "*.dat"};
  request.filters[1] = {"Ascii files (*.txt)", "*.txt"};
  request.filters[2] = {"All files (*.*)", "*.*"};
  request.filterCount = 3;
  request.filterIndex = 1;
  request.fileName = gImexFileName;
  request.save = 1;
  request.pathMustExist = 1;
  request.overwritePrompt = 1;
  request.defaultExtension = "*";
  if (ShowFileDialog(request)) return 1;
  ReportFileDialogFailure(owner, "GetOpenFileName returned Error #");
  return 0;
}

int WriteImexDeck(const char* path) {
  if (gParams.nframes > kImexMaxFrames) {
    char advice[200];
    std::snprintf(advice, sizeof advice,
                  "The IMEX deck takes at most %d time lines; this run has %d.\n"
                  "Reduce the number of time lines (end time / dt).",
                  kImexMaxFrames, static_cast<int>(gParams.nframes));
    ReportOutOfMemoryAdvice("Cv", advice);
    return 0;
  }
  if (!gArraysAllocated || gParams.nframes < 1) {
    ShowMessageBox(gMainWindow, "No simulation done.\nNothing to write.", "IMEX", MbOk | MbIconNone);
    return 0;
  }
  DeckColumns columns{};
  if (!DeckColumnsFromWells(columns)) return 0;
  AtomicSave save;
  FILE* out = OpenTextFileForWriting(save, path);
  if (!out) return 0;
  WriteHeader(out);
  WriteControlGroup(out);
  WriteGridHeader(out, columns);
  WriteCornerDepths(out, columns);
  WritePorosity(out, columns);
  WritePermeability(out, columns);
  WriteTemplate(out, columns);
  WriteProducer(out, columns);
  WriteInjector(out, columns);
  WriteSchedule(out);
  return CloseWrittenTextFile(save);
}

void ExportImex(WindowHandle owner) {
  if (RefuseExportWithoutRun()) return;
  if (!ChooseImexFile(owner)) return;
  SetCursorShape(CursorWait);
  WriteImexDeck(gImexFileName);
  SetCursorShape(CursorArrow);
}
