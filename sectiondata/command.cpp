// The "Export Section Data..." command and the check that there is a
// section to write.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "export/imex.h"
#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "sectiondata/sectiondata.h"

namespace {

constexpr int kNetcdfType = 1;  // the dialog's type indices
constexpr int kVtkType = 2;

// The writer for a chosen name: by its extension when it has one of the
// two, else by the type chosen in the dialog.
int ChosenType(const char* name, int filterIndex) {
  const char* base = std::strrchr(name, '/');
  const char* dot = std::strrchr(base ? base : name, '.');
  if (dot && strcasecmp(dot, ".vtu") == 0) return kVtkType;
  if (dot && strcasecmp(dot, ".nc") == 0) return kNetcdfType;
  return filterIndex == kVtkType ? kVtkType : kNetcdfType;
}

}  // namespace

int SectionDataAvailable() {
  if (!gArraysAllocated || !gSimDone.load()) {
    ShowMessageBox(gMainWindow, "No simulation done.\nNothing to write.", "WARNING", MbOk | MbIconWarning);
    return 0;
  }
  if (gParams.nframes < 2) {
    ShowMessageBox(gMainWindow, "The run made no time step, so the section has no layer.\nNothing written.",
                   "WARNING", MbOk | MbIconWarning);
    return 0;
  }
  return 1;
}

void ExportSectionData(WindowHandle owner) {
  if (RefuseExportWithoutRun()) return;
  if (!gSectionDataFileName[0]) std::snprintf(gSectionDataFileName, kFileNameSize, "%s", "section.nc");
  int type = ChosenType(gSectionDataFileName, kNetcdfType);
  if (!ChooseFileToSave(owner, "Export Section Data",
                        {{"NetCDF (*.nc)", "*.nc"}, {"VTK unstructured grid (*.vtu)", "*.vtu"}},
                        gSectionDataFileName, "GetOpenFileName returned Error #", &type))
    return;
  SetCursorShape(CursorWait);
  if (ChosenType(gSectionDataFileName, type) == kVtkType)
    WriteSectionVtk(gSectionDataFileName);
  else
    WriteSectionNetcdf(gSectionDataFileName);
  SetCursorShape(CursorArrow);
}
