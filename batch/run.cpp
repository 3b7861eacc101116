#include <cstdio>
#include <cstring>

#include "batch/batch.h"
#include "display/colours.h"
#include "display/view.h"
#include "export/eclipse.h"
#include "export/imex.h"
#include "model/curves.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "params/curvefile.h"
#include "params/loadset.h"
#include "params/paramdialog.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "sectiondata/sectiondata.h"
#include "wells/wells.h"

namespace {

int gQuiet = 0;

void ProgressStep(double, int16_t) {
  if (gQuiet || gParams.dt <= 0) return;
  ShowBatchProgress(gTimePassed / gParams.dt, gParams.nframes - 1);
}

}  // namespace

void SetBatchStartupDefaults(int width, int height) {
  gView.picWidth = width;
  gView.picHeight = height;
  SetViewWindowDefaults();
  gWellsImported = 0;
  SetStartupModelDefaults();
  SetViewModelDefaults();
}

int LoadBatchParameters(const char* path) {
  if (!LoadParameterSet(path)) return 0;
  ResetView();
  return 1;
}

namespace {

// One file the run was asked for and what became of it.
enum OutputState { OutputPending, OutputWritten, OutputFailed, OutputInterrupted };
struct Output {
  const char* option;
  const char* path;
  OutputState state = OutputPending;
};

struct Outputs {
  Output list[16];
  int count = 0;
  void Add(const char* option, const char* path) {
    if (path && count < static_cast<int>(sizeof list / sizeof list[0])) list[count++] = {option, path};
  }
  Output* Find(const char* option) {
    for (int i = 0; i < count; ++i)
      if (std::strcmp(list[i].option, option) == 0) return &list[i];
    return nullptr;
  }
};

Outputs ListOutputs(const BatchOptions& o) {
  Outputs outputs;
  outputs.Add("--save-params", o.saveParamsFile);
  outputs.Add("--cells", o.cellsFile);
  outputs.Add("--wells", o.wellsFile);
  outputs.Add("--imex", o.imexFile);
  outputs.Add("--eclipse", o.eclipseFile);
  outputs.Add("--picture", o.pictureFile);
  outputs.Add("--netcdf", o.netcdfFile);
  outputs.Add("--vtk", o.vtkFile);
  outputs.Add("--summary", o.summaryFile);
  outputs.Add("--trajectory", o.trajectoryFile);
  outputs.Add("--flow", o.flowDir);
  return outputs;
}

const Output* gWriting = nullptr;  // the output being written, for the signal's report
MessageBoxHandler gBoxes = nullptr;

// A writer's failure box is shown unless a signal caused the failure: the
// report of the signal says that instead.
int BoxUnlessSignalled(WindowHandle owner, const char* text, const char* caption, int flags) {
  if (BatchSignal()) return IdOk;
  return gBoxes(owner, text, caption, flags);
}

// Writes one output unless a signal came; records the outcome.
void WriteOutput(Output* output, int (*write)(const BatchOptions&), const BatchOptions& options) {
  if (!output || BatchSignal()) return;
  gWriting = output;
  gBoxes = SetMessageBoxHandler(BoxUnlessSignalled);
  int written = write(options);
  SetMessageBoxHandler(gBoxes);
  if (BatchSignal()) {
    output->state = written ? OutputWritten : OutputInterrupted;
    if (written) gWriting = nullptr;
  } else {
    output->state = written ? OutputWritten : OutputFailed;
    gWriting = nullptr;
  }
}

int WriteSavedParams(const BatchOptions& o) {
  EditParamsFromModel();
  return WriteParameterFile(o.saveParamsFile);
}
int WriteCells(const BatchOptions& o) { return WriteCellsTable(o.cellsFile); }
int WriteWells(const BatchOptions& o) { return WriteWellFile(o.wellsFile); }
int WriteImex(const BatchOptions& o) { return WriteImexDeck(o.imexFile); }
int WriteEclipse(const BatchOptions& o) { return WriteEclipseDeck(o.eclipseFile); }
int WriteNetcdf(const BatchOptions& o) { return WriteSectionNetcdf(o.netcdfFile); }
int WriteVtk(const BatchOptions& o) { return WriteSectionVtk(o.vtkFile); }

void WriteRunOutputs(Outputs& outputs, const BatchOptions& options) {
  WriteOutput(outputs.Find("--cells"), WriteCells, options);
  WriteOutput(outputs.Find("--wells"), WriteWells, options);
  WriteOutput(outputs.Find("--imex"), WriteImex, options);
  WriteOutput(outputs.Find("--eclipse"), WriteEclipse, options);
  WriteOutput(outputs.Find("--picture"), WriteBatchPicture, options);
  WriteOutput(outputs.Find("--netcdf"), WriteNetcdf, options);
  WriteOutput(outputs.Find("--vtk"), WriteVtk, options);
  WriteOutput(outputs.Find("--summary"), WriteBatchSummary, options);
  WriteOutput(outputs.Find("--trajectory"), WriteBatchTrajectory, options);
  WriteOutput(outputs.Find("--flow"), RunBatchFlow, options);
}

// After a failure or a signal: what was written and what not, one line
// each, on stderr. Nothing when every output was written.
void ReportOutputs(const Outputs& outputs, int runRefused) {
  int written = 0, failed = 0;
  for (int i = 0; i < outputs.count; ++i) {
    written += outputs.list[i].state == OutputWritten;
    failed += outputs.list[i].state == OutputFailed;
  }
  if (!BatchSignal() && failed == 0 && !(runRefused && outputs.count > written)) return;
  for (int i = 0; i < outputs.count; ++i) {
    const Output& o = outputs.list[i];
    const char* what = o.state == OutputWritten       ? "written"
                       : o.state == OutputFailed      ? "FAILED"
                       : o.state == OutputInterrupted ? "not written (interrupted; an existing file is unchanged)"
                                                      : "not written";
    std::fprintf(stderr, "tarnek-batch: %s %s: %s\n", o.option, o.path, what);
  }
  std::fprintf(stderr, "tarnek-batch: %d of %d outputs written\n", written, outputs.count);
}

// The line a signal leaves: where it came and what was finished.
void ReportSignal(int runFinished) {
  int signal = BatchSignal();
  EndProgressLine();
  if (gWriting)
    std::fprintf(stderr, "tarnek-batch: stopped by %s while writing %s %s (the run had finished)\n",
                 BatchSignalName(signal), gWriting->option, gWriting->path);
  else if (runFinished)
    std::fprintf(stderr, "tarnek-batch: stopped by %s after the run had finished\n",
                 BatchSignalName(signal));
  else
    std::fprintf(stderr, "tarnek-batch: stopped by %s during the run, at model time %ld of %ld: the run was not finished\n",
                 BatchSignalName(signal), static_cast<long>(gTimePassed),
                 static_cast<long>(gParams.end_of_tms));
}

// The whole run; 1 when the model holds a finished run.
int LoadAndRun(const BatchOptions& options, Outputs& outputs) {
  if (!PrepareRun()) return 0;
  if (options.paramsFile && !LoadBatchParameters(options.paramsFile)) return 0;
  // The curve options override the curves a parameter file names.
  if (options.seaLevelFile && !ReadCurveFile(options.seaLevelFile, SeaLevelCurve, &gSeaLevelCurve))
    return 0;
  if (options.supplyFile && !ReadCurveFile(options.supplyFile, SupplyCurve, &gSupplyCurve)) return 0;
  WriteOutput(outputs.Find("--save-params"), WriteSavedParams, options);
  // A refused preparation after a load has been reported by the load's OK
  // already; it is not reported a second time.
  // After a signal nothing reads the arrays again: what the road left to
  // clear stays so, and the tool ends at once.
  if (!gArraysAllocated || !PrepareTestedRunForRun()) return 0;
  if (BatchSignal()) return 0;
  RunHooks hooks{};
  hooks.livePlotStep = ProgressStep;
  SetRunHooks(hooks);
  SimulateRun();
  if (BatchSignal() || !gSimDone.load()) return 0;
  if (!gQuiet) ShowBatchProgress(gParams.nframes - 1, gParams.nframes - 1);
  return 1;
}

}  // namespace

int RunBatch(const BatchOptions& options) {
  gQuiet = options.quiet;
  gBatchQuiet = options.quiet;
  InstallPropertyPasses();
  InstallQtPictureSurface();
  SetBatchStartupDefaults(options.width, options.height);
  Outputs outputs = ListOutputs(options);
  int finished = LoadAndRun(options, outputs);
  if (finished) WriteRunOutputs(outputs, options);
  if (BatchSignal()) {
    ReportSignal(finished);
    ReportOutputs(outputs, 1);
    return 128 + BatchSignal();
  }
  ReportOutputs(outputs, !finished);
  if (!finished) return 1;
  for (int i = 0; i < outputs.count; ++i)
    if (outputs.list[i].state != OutputWritten) return 1;
  return 0;
}
