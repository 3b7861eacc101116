/*
 * Turns the layers of a finished simulation into an IMEX text deck: grid, corner depths, porosity
 * and permeability, then the fluid, rock, well and date sections. ExportImex asks for a file name
 * and hands it to WriteImexDeck, which checks the run and the well positions before it opens the
 * file. The section returned by CutFloodSection then decides which nodes, layers and perforations
 * the writers put out. They append to one stream, so the order of their calls is the order of the
 * keyword groups in the deck and must be kept.
 */
#include "export/imex.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "export/waterflood.h"
#include "files/filenames.h"
#include "files/textfile.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

constexpr int kValuesPerLine = 10;

// The columns of the grid: nodes w1 .. w3 (c.w1 .. c.w3), layers 1 .. L.
using DeckColumns = FloodSection;

// Absent cells are written as zero.
int CellPresent(int f, int i) { return LayerPresent(gErosionThickness[f][i]); }

// Lines starting with ** are comments to IMEX, so these parameters document the run and have no
// effect on the flood.
void WriteHeader(FILE* out) {
  const ModelParameters& p = gParams;
  std::fputs("******************************************************************************\n", out);
  std::fputs("** mxtarnek.dat:   2D cornerpoint OilWater displacement\n", out);
  std::fputs("******************************************************************************\n", out);
  std::fprintf(out, "** This file was created by the program Tarnek v%4.2f built %s\n", kProgramVersion,
               kProgramDate);
  std::fputs("** The following parameters were used:\n", out);
  std::fprintf(out, "** nx: \t\t\t  %d\n", p.nx);
  // The casts make the argument match %ld whatever integer type the parameter has.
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

// *INUNIT *SI applies to the whole deck, so the depths, pressures and rates written by the later
// functions have to be in SI units.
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
  // The grid is one cell wide in the second direction. c.ni must equal w3 - w1 + 1, the number of
  // nodes the writers below loop over: w1 = 12 and w3 = 40 need 29. A different count would shift
  // every value that follows.
  std::fprintf(out, "*GRID *CORNER %d 1 %d\n", c.ni, c.layers);
  // Layers count downward, which is why layer 1 is written first and each top face comes before
  // its base.
  std::fputs("*KDIR *DOWN\n\n", out);
  std::fprintf(out, "*DI *CON  %d\n", gParams.dx);
  std::fprintf(out, "\n*DJ *CON  %g\n\n*ZCORN\n", kFloodCellWidth);
}

// One face (time line f) of every column, twice (front and back row of the
// one-cell-wide grid).
void WriteFace(FILE* out, const DeckColumns& c, int f) {
  // Each cell gives the depth of its left and its right corner, towards the neighbours i - 1 and i
  // + 1. With w1 = 2 and w3 = 4 a row has 6 depths, a face 12 and a layer 24, the 8 per cell that
  // *ZCORN expects. At w1 = 0 CornerDepth is asked about neighbour -1, so it has to cope with
  // indices just outside the grid.
  for (int row = 0; row < 2; ++row) {
    for (int i = c.w1; i <= c.w3; ++i)
      std::fprintf(out, "%7.2f %7.2f\n", CornerDepth(f, i, i - 1), CornerDepth(f, i, i + 1));
  }
}

void WriteCornerDepths(FILE* out, const DeckColumns& c) {
  for (int k = 1; k <= c.layers; ++k) {
    // A layer is the body between time lines f and f - 1, so FrameOfLayer has to return at least 1
    // for every k used here.
    int f = FrameOfLayer(k);
    std::fprintf(out, "** LAYER %d (iter #%d)\n", k, f);
    WriteFace(out, c, f);      // top face
    WriteFace(out, c, f - 1);  // base face
  }
}

// One property block: ten values a line, every layer closed by a line end.
void WriteLayerValues(FILE* out, const DeckColumns& c, int f, const char* format, double* const* values) {
  // With 23 columns the lines hold 10, 10 and 3 values. With 20 the last value already ends its
  // line, so the closing line end leaves an empty one.
  int written = 0;
  for (int i = c.w1; i <= c.w3; ++i) {
    // The format must take exactly one double and bring its own leading space, or neighbouring
    // numbers could run together. The value array is read only where the cell is present.
    std::fprintf(out, format, CellPresent(f, i) ? values[f][i] : 0.0);
    if (++written % kValuesPerLine == 0) std::fputs("\n", out);
  }
  std::fputs("\n", out);
}

// A property of every layer: its keyword line, then each layer's values
// after the layer's comment (whose words the deck has differing by property).
void WriteProperty(FILE* out, const DeckColumns& c, const char* keyword, const char* layerComment,
                   const char* format, double* const* values) {
  std::fputs(keyword, out);
  for (int k = 1; k <= c.layers; ++k) {
    int f = FrameOfLayer(k);
    // The comment text is used as a format too and needs two %d, for the layer and then the time
    // line.
    std::fprintf(out, layerComment, k, f);
    WriteLayerValues(out, c, f, format, values);
  }
}

void WritePorosity(FILE* out, const DeckColumns& c) {
  // Porosity is rounded to two decimals, so 0.256 reaches the deck as 0.26.
  WriteProperty(out, c, "*POR *ALL\n", "** LAYER %d (iter #%d)\n", " %4.2f", gPoro);
}

void WritePermeability(FILE* out, const DeckColumns& c) {
  // One decimal is kept here, so a permeability below 0.05 is written as 0.0.
  WriteProperty(out, c, "*PERMI *ALL\n", "** LAYER %d (iteration #%d)\n", " %6.1f", gPerm);
}

void WriteTemplate(FILE* out, const DeckColumns& c) {
  // The ratio and the fluid constants below are strings, copied into the deck without rounding; a
  // change of their text changes the deck exactly as typed.
  std::fprintf(out, "*PERMJ *EQUALSI\n*PERMK *EQUALSI * %s\n", kVerticalPermRatio);
  std::fputs(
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
      "  ** p      rs      bo       eg      viso      visg\n",
      out);
  // Each row must follow the column order of the comment line just written: p, rs, bo, eg, viso,
  // visg.
  for (const char* row : kFloodPvtRows) std::fprintf(out, "%s\n", row);
  std::fprintf(out,
               "\n\n*DENSITY *OIL \t%s \n*DENSITY *WATER \t%s \n*DENSITY *GAS\t%s\n", kOilDensity,
               kWaterDensity, kGasDensity);
  std::fprintf(out, "*CO \t%s \n*CVO \t%s \n*BWI \t%s \n*CW \t%s \n*REFPW \t%s \n*VWI \t%s\n*CVW \t%s\n",
               kOilCompressibility, kOilViscositySlope, kWaterFvf, kWaterCompressibility,
               kWaterRefPressure, kWaterViscosity, kWaterViscositySlope);
  std::fputs(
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
      "**Sw       krw\tkro\n",
      out);
  // The order here is Sw, krw, kro. Printing rows through %s keeps a percent sign in one from
  // being taken as a format.
  for (const char* row : kFloodSwtRows) std::fprintf(out, "%s\n", row);
  std::fputs(
      "\n"
      "**\t*KROIL *STONE2 *SWSG\n"
      "\n"
      "**INITIAL CONDITION KEYWORD GROUP\n"
      "\n"
      "*INITIAL\n"
      "*VERTICAL *DEPTH_AVE\n"
      "*WATER_OIL\t\t \t** Use vertical equilibrium calculation. \n",
      out);
  std::fprintf(out,
               "*PB \t\t*CON %s \t** Bubble point pressure \n"
               "*REFDEPTH  \t%s  \t** Give a reference depth and \n"
               "*REFPRES \t%s  \t** associated pressure.  \n*DWOC \t%s\n",
               kBubblePoint, kRefDepth, kRefPressure, kWaterOilContact);
  // The *DATE after *RUN is the start of the flood, so the dates in kFloodDates have to lie after
  // it. The well numbers given here, 1 for the producer and 2 for the injector, are used again by
  // WriteProducer and WriteInjector and must stay in step.
  std::fputs(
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
  // The injector stands in the last column, node w3, while the producer above has column 1, node
  // w1.
  std::fprintf(out, "*WELL      2 'I-2'    *VERT  %d  1\t*ATTACHTO 'g1'\n", c.ni);
}

// The well's perforated layers, top down.
void WritePerforations(FILE* out, const std::vector<int>& layers) {
  // Each line holds the layer number and a factor of 1, matching the kf and ff columns. An empty
  // list writes nothing.
  for (int k : layers) std::fprintf(out, "    %d   1.\n", k);
}

void WriteProducer(FILE* out, const DeckColumns& c) {
  std::fputs(
      "\n"
      "**--------------- PRODUCERS ------------------\n"
      "\n"
      "*PRODUCER 1\n",
      out);
  // The two *OPERATE lines work together: the well produces at the maximum rate until its
  // bottom-hole pressure would drop below the minimum, and then holds that pressure.
  std::fprintf(out,
               "*OPERATE *MAX *STL %s \t\t\t\t** Initially, operate on a rate constraint.\n"
               "*OPERATE *MIN *BHP %s \t\t\t** If the BHP falls below xx, switch ** to a minimum "
               "pressure constraint.  \n"
               "*MONITOR *MIN *OIL %s *STOP \t\t** When the oil rate falls below 1 bbl/D ** stop the "
               "simulation.  \n",
               kProducerMaxOilRate, kProducerMinBhp, kProducerStopOilRate);
  // The text passes through fprintf, so %% prints a single percent sign. The *BACKFLOW line starts
  // with ** and is therefore only a comment in the deck.
  std::fprintf(out,
               "**MONITOR *BACKFLOW *SHUTIN     \t** Stop if backflow occurs. \n"
               "*MONITOR *WCUT %s  *STOP\t\t\t** Stop when watercut more then 10%%\n",
               kProducerStopWaterCut);
  std::fputs(
      "\n"
      "**             rad   geofac   wfrac    skin\n"
      "*GEOMETRY *K  0.15  0.37    1.0     0.0\n"
      "*PERFV *GEO 1\n"
      "**  kf    ff\n",
      out);
  WritePerforations(out, c.producerLayers);
}

// The 2 after *MOBWEIGHT and *GEO is the injector's number from the *WELL line. Its two *OPERATE
// lines are upper limits, one on the water rate and one on the bottom-hole pressure.
void WriteInjector(FILE* out, const DeckColumns& c) {
  std::fputs(
      "\n"
      "**--------------- INJECTORS ------------------\n"
      "*INJECTOR *MOBWEIGHT 2\t\t\t** Injector 2 matches the voidage from producer 1\n"
      "*INCOMP  *WATER\n"
      "*OPERATE *MAX\t*STW  1E+8\n",
      out);
  std::fprintf(out, "*OPERATE *MAX\t*BHP  %s\n", kInjectorMaxBhp);
  std::fputs(
      "**MONITOR *BACKFLOW *SHUTIN  \n"
      "\t**             rad   geofac   wfrac    skin\n"
      "\t*GEOMETRY *K  0.1500  0.37    1.0      0.0\n"
      "\t*PERFV *GEO 2\n",
      out);
  WritePerforations(out, c.injectorLayers);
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
  // Month and day are padded to two digits, as in 1990 01 01. The dates are written in array
  // order, so the array must be ascending, and *STOP has to come after the last one.
  for (const FloodDate& d : kFloodDates) std::fprintf(out, "*DATE %d %02d %02d\n", d.year, d.month, d.day);
  std::fputs("\n\n*STOP\n", out);
}

// The deck's columns, or 0 after a box when the well positions leave the
// grid (0 <= w1 <= w3 <= nx is needed).
int DeckColumnsFromWells(DeckColumns& c) {
  const int w1 = gParams.wellpositions[0], w3 = gParams.wellpositions[2];
  // The check comes before CutFloodSection because the writers use w1 to w3 as array indices. The
  // middle well is not looked at, and w1 equal to w3 passes and gives a single column.
  if (w1 >= 0 && w1 <= w3 && w3 <= gParams.nx) {
    c = CutFloodSection();
    return 1;
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "Well positions %d and %d do not span the grid 0 .. %d.\nNothing written.",
                w1, w3, gParams.nx);
  ShowMessageBox(gMainWindow, text, "WARNING", MbOk | MbIconError);
  return 0;
}

}  // namespace

int RefuseExportWithoutRun() {
  // The answer is 1 for a refusal, so a caller returns at once when it is nonzero.
  if (gSimDone.load()) return 0;
  ShowMessageBox(gMainWindow, "No simulation done.\nNothing to write.", "IMEX", MbOk | MbIconNone);
  return 1;
}

int ChooseImexFile(WindowHandle owner) {
  // The dialog starts from this name every time, and an earlier choice in gImexFileName is
  // overwritten even if the user then cancels.
  std::strcpy(gImexFileName, "imex.dat");
  return ChooseFileToSave(owner, "Save IMEX data file",
                          {{"Ascii data files (*.dat)", "*.dat"},
                           {"Ascii files (*.txt)", "*.txt"},
                           {"All files (*.*)", "*.*"}},
                          gImexFileName, "GetOpenFileName returned Error #");
}

int WriteImexDeck(const char* path) {
  // Exactly 700 time lines still pass and 701 are refused, before any file is opened.
  if (gParams.nframes > kImexMaxFrames) {
    char advice[200];
    std::snprintf(advice, sizeof advice,
                  "The IMEX deck takes at most %d time lines; this run has %d.\n"
                  "Reduce the number of time lines (end time / dt).",
                  kImexMaxFrames, static_cast<int>(gParams.nframes));
    ReportOutOfMemoryAdvice("Cv", advice);
    return 0;
  }
  // Repeated here for callers that do not come through ExportImex: the writers read the layer
  // arrays, and without a time line there is no layer to write.
  if (!gArraysAllocated || gParams.nframes < 1) {
    ShowMessageBox(gMainWindow, "No simulation done.\nNothing to write.", "IMEX", MbOk | MbIconNone);
    return 0;
  }
  DeckColumns columns{};
  if (!DeckColumnsFromWells(columns)) return 0;
  // The save must outlive all the writers, which only borrow its stream and never close it. They
  // do not check their own output either, so success is known only from the result of
  // CloseWrittenTextFile.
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
  // The result can be dropped because a failure has already been shown in a box. Nothing returns
  // between the two cursor calls, so the arrow comes back either way.
  WriteImexDeck(gImexFileName);
  SetCursorShape(CursorArrow);
}
