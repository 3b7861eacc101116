#include <cstdio>

#include "files/filenames.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "wells/wells.h"


void ExportWells(WindowHandle owner) {
  // The simulation thread writes the arrays while a run is on or only held.
  if (gRunState.load() != RunIdle) {
    ShowMessageBox(owner, "A run is in progress.\nStop it before exporting wells.", "WARNING",
                   MbOk | MbIconWarning);
    return;
  }
  // After a refused preparation there are no wells to write; saying so
  // before the file dialog spares the user a name that gets no file.
  if (!gArraysAllocated) {
    ShowMessageBox(owner, "There is no model to export wells from.\nSet parameters the model "
                   "can run with first.", "WARNING", MbOk | MbIconWarning);
    return;
  }
  if (!ChooseFileToSave(owner, "Export Wells", {{"Tarnek Well File (*.twf)", "*.twf"}}, gFileName,
                        "Error #"))
    return;
  WriteWellFile(gFileName);
}

int ImportWells(WindowHandle owner) {
  if (!ChooseFileToOpen(owner, "Import Wells",
                        {{"Tarnek Well File (*.twf)", "*.twf"}, {"All files (*.*)", "*.*"}},
                        gFileName, "Error #"))
    return 0;
  ReadWellFile(gFileName);
  return 1;
}
