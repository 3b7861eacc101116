// The "Delay" dialog: the milliseconds the simulation thread sleeps after
// each time step. It may be used during a run; the thread reads gDelay at
// its next sleep.
#include <cstdio>

#include "model/runcontrol.h"
#include "platform/dialog.h"

namespace {

constexpr int kIdDelayEdit = DelayDialogId::kDelayEdit;
constexpr int kIdDelayOn = DelayDialogId::kDelayOn;
constexpr int kIdNoDelay = DelayDialogId::kNoDelay;
constexpr int kDelayChars = 3;  // characters read from the edit, "[1-999]"

void FillDelayControls(WindowHandle dialog) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(gDelay.load()));
  SetDialogItemText(dialog, kIdDelayEdit, text);
  const int none = gDelay.load() == 0;
  CheckDialogButton(dialog, kIdDelayOn, none ? Unchecked : Checked);
  CheckDialogButton(dialog, kIdNoDelay, none ? Checked : Unchecked);
  SetDialogItemLimit(dialog, kIdDelayEdit, kDelayChars);
}

// A text that does not parse leaves gDelay as it was. A negative delay
// (the three characters allow down to -99) means no sleep, so the thread
// never sleeps longer than 999 ms.
void ReadDelayControls(WindowHandle dialog) {
  char text[kDelayChars + 1];
  GetDialogItemText(dialog, kIdDelayEdit, text, kDelayChars);
  int value = 0;
  if (std::sscanf(text, "%d", &value) == 1) gDelay = static_cast<int16_t>(value < 0 ? 0 : value);
  if (IsDialogButtonChecked(dialog, kIdNoDelay) == Checked) gDelay = 0;
}

}  // namespace

// Writes: gDelay on OK.
int DelayDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    FillDelayControls(dialog);
    return 1;
  }
  if (message != DmCommand) return 0;
  if (id == IdOkButton) {
    ReadDelayControls(dialog);
    EndDialog(dialog, 1);
    return 1;
  }
  if (id == IdCancelButton) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}
