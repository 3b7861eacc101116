// A finished run drawn into the off-screen picture, for the renderer's
// picture tests and benchmarks: start-up defaults, the given grid and run
// length, a whole run, the view of ResetView on a 1600 x 900 picture.
#pragma once
#include "display/colours.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "wells/wells.h"

// The start-up defaults of the view on a 1600 x 900 picture and of the
// model, with the given grid and run length; no imported wells.
inline void SetRunDefaults(int nx, int endOfTime, int dt) {
  gView.picWidth = 1600;
  gView.picHeight = 900;
  SetViewWindowDefaults();
  gWellsImported = 0;
  SetStartupModelDefaults();
  SetViewModelDefaults();
  gParams.nx = nx;
  gParams.end_of_tms = endOfTime;
  gParams.dt = dt;
}

// 1 when the run was made and the picture exists.
inline int PrepareFinishedRun(int nx, int endOfTime, int dt) {
  SetRunDefaults(nx, endOfTime, dt);
  if (!PrepareRun() || !WaveBaseTest() || !PrepareRun()) return 0;
  SetPropertyPass(ComputeColumnsProperties);
  SimulateRun();
  InstallQtPictureSurface();
  ResetView();
  CreateDrawingResources();
  return gPicture != nullptr;
}
