// Command dispatch: every id of the menus, the popup menu and the
// accelerator table reaches the function of the subsystem that owns it.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "display/render.h"
#include "display/settingsdialog.h"
#include "display/view.h"
#include "export/eclipse.h"
#include "export/imex.h"
#include "export/picturefiles.h"
#include "model/pendingclear.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "params/paramdialog.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "sectiondata/sectiondata.h"
#include "shell/about.h"
#include "shell/flowsim.h"
#include "shell/mainwindow.h"
#include "shell/resource_dialogs.h"
#include "shell/resources.h"
#include "shell/shell.h"
#include "shell/timing.h"
#include "wells/wells.h"

namespace {

void ShowHelp() {
  ShowMessageBox(gMainWindow, "Sorry, no help.\nYou're one your own now.", "Help", MbOk);
}

// Zoom in 2x: the next left click zooms in; the picture is not redrawn.
void ArmZoomIn() {
  gView.mouseMode = MouseMode::ZoomIn;
  SetCursorShape(CursorZoomIn);
}

// Zoom out 2x at once, then the next click zooms in (the cursor stays).
void ZoomOutOnce() {
  ZoomAtClick(MouseMode::ZoomOut, 0, 0);
  RefreshPicture();
  gView.mouseMode = MouseMode::ZoomIn;
}

void ImportWellsCommand() {
  if (!ImportWells(gMainWindow)) return;
  gWellsImported = 1;
  RefreshPicture();
}

// Without model arrays (a refused preparation) the picture is not the
// model's: the save is refused with a box rather than doing nothing.
void SavePictureCommand() {
  if (gArraysAllocated) {
    SavePicture(gMainWindow);
    return;
  }
  ShowMessageBox(gMainWindow,
                 "There is no model to save a picture of.\nSet parameters the model can run "
                 "with first.",
                 "WARNING", MbOk | MbIconWarning);
}

// OK applies the parameters (ApplyEditParams): the view then shows the
// whole new grid.
void EditParametersCommand() {
  if (RunModalDialog(kParameterDialog, gMainWindow, ParameterDialogProc) == 1) ResetView();
  RefreshPicture();
}

void ModalThenRedraw(int templateId, DialogProc proc) {
  RunModalDialog(templateId, gMainWindow, proc);
  RefreshPicture();
}

}  // namespace

void DispatchCommand(int id) {
  // A command reads a set the run may still be clearing at its start.
  AwaitClearedModelArrays();
  switch (id) {
    case CmdSavePicture: SavePictureCommand(); break;
    case CmdImportWells: ImportWellsCommand(); break;
    case CmdExportWells: ExportWells(gMainWindow); break;
    case CmdExportImex: ExportImex(gMainWindow); break;
    case CmdExportEclipse: ExportEclipse(gMainWindow); break;
    case CmdExportSectionData: ExportSectionData(gMainWindow); break;
    case CmdExit: ConfirmExit(); break;

    case CmdParameters: EditParametersCommand(); break;
    case CmdDelay: RunModalDialog(kDelayDialog, gMainWindow, DelayDialogProc); break;
    case CmdRun:
      NoteRunCommand();
      Run();
      break;
    case CmdStop: Stop(); break;
    case CmdPause: Pause(); break;
    case CmdResume: Resume(); break;
    case CmdFlowSimulation: StartFlowSimulation(); break;

    case CmdGrainSize:
    case CmdSorting:
    case CmdPermeability:
    case CmdPorosity:
    case CmdFacies:
    case CmdSystemsTract: SelectDisplayProperty(id); break;
    case CmdSectionSummary: ShowSectionSummaryWindow(); break;
    case CmdSettings: ModalThenRedraw(kDisplaySettingsDialog, DisplaySettingsDialogProc); break;

    case CmdZoomIn:
    case CmdPopupZoomIn: ArmZoomIn(); break;
    case CmdZoomOut:
    case CmdPopupZoomOut: ZoomOutOnce(); break;
    case CmdZoomFull:
    case CmdPopupZoomFull:
      ZoomFull();
      RefreshPicture();
      break;
    case CmdVerticalEnlarge:
      VerticalEnlarge();
      RefreshPicture();
      break;
    case CmdVerticalReduce:
      VerticalReduce();
      RefreshPicture();
      break;
    case CmdVerticalFull:
      VerticalFull();
      RefreshPicture();
      break;

    case CmdHelp: ShowHelp(); break;
    case CmdAbout: ShowAbout(); break;

    // Open, New, Save, Print Setup, Print, Cut, Copy, Paste and Condition
    // to wells are received and ignored, as is every unknown id.
    default: break;
  }
}

void ConfirmExit() {
  if (ShowMessageBox(gMainWindow, "Quit?\n\n\n", "Exit", MbYesNo | MbIconWarning) == IdYes)
    PostQuitMessage(0);
}

void PostQuitMessage(int code) {
  QMetaObject::invokeMethod(
      qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// Shown only for a point inside the client area; the chosen command goes to
// the main window like a menu command.
void ShowPopupMenu(int x, int y) {
  MainWindow* window = TheMainWindow();
  if (!window) return;
  PictureView* view = window->view();
  if (!view->rect().contains(x, y)) return;
  const MenuResource* resource = FindMenuResource("PopupMenu");
  if (!resource || resource->count == 0 || resource->entries[0].kind != MenuPopup) return;
  QMenu popup(window);
  BuildMenuFromResource(&popup, *resource, 0, nullptr);
  popup.exec(view->mapToGlobal(QPoint(x, y)));
}

// ---- menu item states -----------------------------------------------------------

void SetMenuItemEnabled(int id, int enabled) {
  MainWindow* window = TheMainWindow();
  if (QAction* item = window ? window->action(id) : nullptr) item->setEnabled(enabled != 0);
}

// An unchecked item shows no mark at all, as a plain item does.
void SetMenuItemChecked(int id, int checked) {
  MainWindow* window = TheMainWindow();
  QAction* item = window ? window->action(id) : nullptr;
  if (!item) return;
  item->setCheckable(checked != 0);
  item->setChecked(checked != 0);
}

int IsMenuItemEnabled(int id) {
  MainWindow* window = TheMainWindow();
  QAction* item = window ? window->action(id) : nullptr;
  return item ? (item->isEnabled() ? 1 : 0) : -1;
}

int IsMenuItemChecked(int id) {
  MainWindow* window = TheMainWindow();
  QAction* item = window ? window->action(id) : nullptr;
  return item ? (item->isChecked() ? 1 : 0) : -1;
}

void CheckPropertyMenuItem(int commandId) {
  for (int id : {CmdGrainSize, CmdSorting, CmdPermeability, CmdPorosity, CmdFacies, CmdSystemsTract})
    SetMenuItemChecked(id, 0);
  SetMenuItemChecked(commandId, 1);
}
