// The batch tool: options, the run, and one writer per output.
#pragma once
#include "analysis/summary.h"

struct BatchOptions {
  const char* paramsFile = nullptr;      // --params FILE.tpf
  const char* saveParamsFile = nullptr;  // --save-params FILE.tpf
  const char* seaLevelFile = nullptr;    // --sea-level FILE, a sea-level curve
  const char* supplyFile = nullptr;      // --supply FILE, a sediment-supply curve
  const char* cellsFile = nullptr;       // --cells FILE.csv
  const char* wellsFile = nullptr;       // --wells FILE.twf
  const char* imexFile = nullptr;        // --imex FILE.dat
  const char* eclipseFile = nullptr;     // --eclipse FILE.DATA
  const char* pictureFile = nullptr;     // --picture FILE.{png,bmp,tif,emf,svg}
  const char* netcdfFile = nullptr;      // --netcdf FILE.nc
  const char* vtkFile = nullptr;         // --vtk FILE.vtu
  const char* flowDir = nullptr;         // --flow DIR: deck, OPM Flow run, flow-summary.csv
  const char* summaryFile = nullptr;     // --summary FILE.json, the section summary
  const char* trajectoryFile = nullptr;  // --trajectory FILE.csv
  const char* netRule = nullptr;         // --net sand|permeability|porosity|all
  SummaryOptions cutoffs;                // --net, --grain-cutoff, --perm-cutoff, --poro-cutoff
  const char* property = "grain";        // --property grain|sorting|permeability|porosity|facies|systems-tract
  const char* layout = "normal";         // --layout normal|flattened-top|flattened-base|wheeler
  const char* grid = "cornerpoints";     // --grid cornerpoints|columns|none
  int width = 1600, height = 900;        // --size WIDTHxHEIGHT
  int quiet = 0;                         // --quiet
};

// Parses argv into options. Returns 1 on success; 0 with a message on
// stderr for a usage error; 2 when --help was given.
int ParseBatchOptions(int argc, char** argv, BatchOptions& options);
const char* BatchUsage();

// The start-up defaults, in the order window creation sets them, with a
// picture of width x height pixels.
void SetBatchStartupDefaults(int width, int height);
// As the parameter dialog's Load... and OK, then the view reset that OK is
// followed by. 1 when the file loaded and was applied, else 0 after a box.
int LoadBatchParameters(const char* path);

// The whole batch run; returns the exit status (0 success, 1 failure,
// 128 + the signal when interrupted). Every output asked for is tried even
// when another fails; a failure ends with the list of what was written.
int RunBatch(const BatchOptions& options);

// Writers, each returning 1 on success and 0 after reporting the failure.
int WriteCellsTable(const char* path);
int WriteBatchPicture(const BatchOptions& options);
// --summary FILE.json and --trajectory FILE.csv of the finished section.
int WriteBatchSummary(const BatchOptions& options);
int WriteBatchTrajectory(const BatchOptions& options);
// --flow DIR: OPM Flow on the finished section, the final figures on stderr.
int RunBatchFlow(const BatchOptions& options);

// Progress on stderr while the run goes (a terminal only, not with --quiet).
void ShowBatchProgress(int done, int total);
// The same bar for a long write: "what" names the units ("time lines").
void ShowWriteProgress(int done, int total, const char* what);
extern int gBatchQuiet;  // --quiet: no bars
// Ends the line of a bar cut short, so that a message starts on its own.
void EndProgressLine();

// SIGINT, SIGTERM, SIGHUP: the first stops the run at its next safe point
// and aborts the file being written; a second ends the process at once.
void InstallBatchSignalHandlers();
int BatchSignal();  // the signal received, 0 while none
const char* BatchSignalName(int signal);
