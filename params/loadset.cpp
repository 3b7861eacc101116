/*
 * Reads a parameter file twice through the working copy, then applies it.
 */
#include "params/loadset.h"

#include "model/parameters.h"
#include "model/state.h"
#include "params/paramdialog.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"

namespace {

int SwallowBox(WindowHandle, const char*, const char*, int) { return IdOk; }

}  // namespace

int LoadParameterSet(const char* path) {
  EditParamsFromModel();
  const MessageBoxHandler previous = SetMessageBoxHandler(SwallowBox);
  // The result is ignored: nx is stored before any later line can fail.
  ReadParameterFile(path);
  SetMessageBoxHandler(previous);
  if (gArraysAllocated) {  // sized for the old grid
    FreeModelArrays();
    gArraysAllocated = 0;
  }
  gParams.nx = gEditParams.nx;

  // Drops the first reading's values from the working copy, keeping nx.
  EditParamsFromModel();
  if (!ReadParameterFile(path)) return 0;
  ApplyEditParams();
  return 1;
}
