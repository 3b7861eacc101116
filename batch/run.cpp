#include <cstdio>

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
#include "params/paramdialog.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "wells/wells.h"

namespace {

int gQuiet = 0;

void ProgressStep(double, int16_t) {
  if (gQuiet || gParams.dt <= 0) return;
  ShowBatchProgress(gTimePassed / gParams.dt, gParams.nframes - 1);
}

int SwallowBox(WindowHandle, const char*, const char*, int) { return IdOk; }

}  // namespace

void SetBatchStartupDefaults(int width, int height) {
  gView.picWidth = width;
  gView.picHeight = height;
  SetViewWindowDefaults();
  gWellsImported = 0;
  wavebase = 20.0;
  SetModelDefaults();
  SetViewModelDefaults();
}

// The load checks well and fault positions against the grid in force; a
// user of the dialog can set the grid first, the batch tool cannot, so a
// first, silent reading learns the file's nx (its first value) and the real
// reading checks the positions against that grid.
int LoadBatchParameters(const char* path) {
  EditParamsFromModel();
  const MessageBoxHandler previous = SetMessageBoxHandler(SwallowBox);
  ReadParameterFile(path);
  SetMessageBoxHandler(previous);
  if (gArraysAllocated) {  // sized for the old grid
    FreeModelArrays();
    gArraysAllocated = 0;
  }
  gParams.nx = gEditParams.nx;

  EditParamsFromModel();
  if (!ReadParameterFile(path)) return 0;
  ApplyEditParams();
  ResetView();
  return 1;
}

namespace {

int WriteOutputs(const BatchOptions& options) {
  if (options.cellsFile && !WriteCellsTable(options.cellsFile)) return 0;
  if (options.wellsFile && !WriteWellFile(options.wellsFile)) return 0;
  if (options.imexFile && !WriteImexDeck(options.imexFile)) return 0;
  if (options.eclipseFile && !WriteEclipseDeck(options.eclipseFile)) return 0;
  if (options.pictureFile && !WriteBatchPicture(options)) return 0;
  if (options.flowDir && !RunBatchFlow(options)) return 0;
  return 1;
}

}  // namespace

int RunBatch(const BatchOptions& options) {
  gQuiet = options.quiet;
  SetPropertyPass(ComputeColumnsProperties);
  InstallQtPictureSurface();
  SetBatchStartupDefaults(options.width, options.height);
  if (!PrepareRun()) return 1;
  if (options.paramsFile && !LoadBatchParameters(options.paramsFile)) return 1;
  // The curve options override the curves a parameter file names.
  if (options.seaLevelFile && !ReadCurveFile(options.seaLevelFile, SeaLevelCurve, &gSeaLevelCurve))
    return 1;
  if (options.supplyFile && !ReadCurveFile(options.supplyFile, SupplyCurve, &gSupplyCurve)) return 1;
  if (options.saveParamsFile) {
    EditParamsFromModel();
    if (!WriteParameterFile(options.saveParamsFile)) return 1;
  }
  // A refused preparation after a load has been reported by the load's OK
  // already; it is not reported a second time.
  if (!gArraysAllocated || !PrepareRun() || !WaveBaseTest() || !PrepareRun()) return 1;
  RunHooks hooks{};
  hooks.livePlotStep = ProgressStep;
  SetRunHooks(hooks);
  SimulateRun();
  if (!gQuiet) ShowBatchProgress(gParams.nframes - 1, gParams.nframes - 1);
  return WriteOutputs(options) ? 0 : 1;
}
