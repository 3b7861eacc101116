// The "Display Settings" dialog. It edits gView and the live settings of
// gParams (time-line interval, well positions) in place; the caller
// redraws when it has closed, by OK or Cancel.
#include "display/settingsdialog.h"

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "display/colours.h"
#include "display/view.h"
#include "model/parameters.h"
#include "platform/dialog.h"
#include "wells/wells.h"

namespace {

namespace sid = SettingsDialogId;
constexpr int kIdTimelines = sid::kTimelines;
constexpr int kIdPlotWells = sid::kPlotWells;
constexpr int kIdWell[3] = {sid::kWell1, sid::kWell2, sid::kWell3};
constexpr int kIdPlotImported = sid::kPlotImported;

// Grid display buttons with their GridDisplay value, in the order tested.
struct GridButton {
  int id;
  GridDisplay value;
};
constexpr GridButton kGridButtons[] = {{sid::kGridCornerpoints, GridDisplay::Cornerpoints},
                                       {sid::kGridColumns, GridDisplay::Columns},
                                       {sid::kGridNone, GridDisplay::NoGrid}};

// Layout buttons in the order OK tests them.
struct LayoutButton {
  int id;
  PlotLayout value;
};
constexpr LayoutButton kLayoutButtons[] = {
    {sid::kLayoutNormal, PlotLayout::Normal},
    {sid::kLayoutFlattenedToBase, PlotLayout::FlattenedToBase},
    {sid::kLayoutFlattenedToTop, PlotLayout::FlattenedToTop},
    {sid::kLayoutWheeler, PlotLayout::Wheeler}};

// Colour-scale edits in the order OK reads them, with the characters read.
struct LimitEdit {
  int id;
  int maxChars;
  double ViewState::*field;
};
constexpr LimitEdit kLimitEdits[] = {
    {sid::kGrainMin, 8, &ViewState::grainMin}, {sid::kGrainMax, 8, &ViewState::grainMax},
    {sid::kSortMin, 5, &ViewState::sortMin},   {sid::kSortMax, 5, &ViewState::sortMax},
    {sid::kPermMin, 8, &ViewState::permMin},   {sid::kPermMax, 8, &ViewState::permMax},
    {sid::kPoroMin, 5, &ViewState::poroMin},   {sid::kPoroMax, 5, &ViewState::poroMax},
};

constexpr int kTimelineChars = 2;
constexpr int kWellChars = 5;

void SetIntText(WindowHandle dialog, int id, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  SetDialogItemText(dialog, id, text);
}

// 1 with the value when the at most maxChars characters parse as "%d".
int ReadInt(WindowHandle dialog, int id, int maxChars, int* value) {
  char text[16];
  GetDialogItemText(dialog, id, text, maxChars);
  return std::sscanf(text, "%d", value) == 1;
}

void FillSettingsControls(WindowHandle dialog) {
  SetIntText(dialog, kIdTimelines, gParams.timelineInterval);
  SetDialogItemLimit(dialog, kIdTimelines, kTimelineChars);
  CheckDialogButton(dialog, kIdPlotWells, gView.plotWells ? Checked : Unchecked);
  for (int k = 0; k < 3; ++k) {
    SetIntText(dialog, kIdWell[k], gParams.wellpositions[k]);
    SetDialogItemLimit(dialog, kIdWell[k], kWellChars);
  }
  // Without imported wells the box shows grey and a click does not change
  // it, so it cannot be switched on.
  if (gWellsImported) {
    SetDialogButtonKind(dialog, kIdPlotImported, CtlAutoCheckBox);
    CheckDialogButton(dialog, kIdPlotImported, gView.plotImportedWells ? Checked : Unchecked);
  } else {
    CheckDialogButton(dialog, kIdPlotImported, Indeterminate);
    SetDialogButtonKind(dialog, kIdPlotImported, CtlThreeState);
  }
  for (const LimitEdit& edit : kLimitEdits) {
    char text[64];
    std::snprintf(text, sizeof text, "%lg", gView.*edit.field);
    SetDialogItemText(dialog, edit.id, text);
    SetDialogItemLimit(dialog, edit.id, edit.maxChars);
  }
  for (const GridButton& button : kGridButtons) CheckDialogButton(dialog, button.id, Unchecked);
  for (const GridButton& button : kGridButtons)
    if (gView.gridDisplay == button.value) CheckDialogButton(dialog, button.id, Checked);
  for (const LayoutButton& button : kLayoutButtons) CheckDialogButton(dialog, button.id, Unchecked);
  for (const LayoutButton& button : kLayoutButtons)
    if (gView.layout == button.value) CheckDialogButton(dialog, button.id, Checked);
}

// What OK reads first: every setting but the well positions takes effect.
void ReadSettingsControls(WindowHandle dialog) {
  int value = 0;
  if (ReadInt(dialog, kIdTimelines, kTimelineChars, &value))
    gParams.timelineInterval = static_cast<int16_t>(value);
  gView.plotWells = IsDialogButtonChecked(dialog, kIdPlotWells) == Checked ? 1 : 0;
  gView.plotImportedWells = IsDialogButtonChecked(dialog, kIdPlotImported) == Checked ? 1 : 0;
  for (const GridButton& button : kGridButtons)
    if (IsDialogButtonChecked(dialog, button.id) == Checked) gView.gridDisplay = button.value;
  for (const LayoutButton& button : kLayoutButtons)
    if (IsDialogButtonChecked(dialog, button.id) == Checked) gView.layout = button.value;
}

void ReadColourLimits(WindowHandle dialog) {
  for (const LimitEdit& edit : kLimitEdits) {
    char text[16];
    GetDialogItemText(dialog, edit.id, text, edit.maxChars);
    double value = 0.0;
    if (std::sscanf(text, "%lg", &value) == 1) gView.*edit.field = value;
  }
}

// The well positions OK accepts: 0 < well 1 < well 2 < well 3 <= nx. The
// values are checked as read, before they are narrowed to the 16-bit
// positions, so that a typed 70000 cannot wrap around into the grid.
int WellPositionsValid(const int wells[3]) {
  for (int k = 0; k < 3; ++k)
    if (wells[k] <= 0 || wells[k] > gParams.nx) return 0;
  return wells[0] < wells[1] && wells[1] < wells[2];
}

// 1 when the dialog may close. The view changes under gPictureLock, since
// the live plot of a running simulation reads the layout and scales.
int ApplySettings(WindowHandle dialog) {
  std::lock_guard<std::mutex> lock(gPictureLock);
  ReadSettingsControls(dialog);
  int wells[3];
  for (int k = 0; k < 3; ++k) {
    wells[k] = gParams.wellpositions[k];
    ReadInt(dialog, kIdWell[k], kWellChars, &wells[k]);
  }
  ReadColourLimits(dialog);
  if (!WellPositionsValid(wells)) {
    Beep();
    return 0;
  }
  for (int k = 0; k < 3; ++k) gParams.wellpositions[k] = static_cast<int16_t>(wells[k]);
  return 1;
}

}  // namespace

// Reads and writes: gView, gParams.timelineInterval and wellpositions.
// Ends with result 0 in every case.
int DisplaySettingsDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    FillSettingsControls(dialog);
    return 1;  // focus on the first tab stop, the OK button
  }
  if (message != DmCommand) return 0;
  if (id == IdOkButton) {
    if (ApplySettings(dialog)) EndDialog(dialog, 0);
    return 1;
  }
  if (id == IdCancelButton) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}
