#include "model/curves.h"
#include "model/parameters.h"
#include "model/state.h"
#include "params/paramdialog.h"
#include "params/paramfile.h"

void ApplyEditParams() {
  if (gArraysAllocated) {
    FreeModelArrays();
    gArraysAllocated = 0;
  }
  ApplyEditable(gEditParams);
  gSeaLevelCurve = gEditSeaLevelCurve;
  gSupplyCurve = gEditSupplyCurve;
  // A load stores the well positions at once, checked against the grid in
  // force then; the grid applied here may be smaller.
  KeepWellsInsideGrid();
  PrepareRun();  // reports its own failures; the dialog does not examine them
}
