// The About box (resource 1) with version and build date, and the
// alternative dialog (resource 3) that About shows while Shift, Ctrl and
// Alt are all held. Only their OK buttons close them: Esc and the close
// box send the cancel command, which both leave to the default handling.
#include "shell/about.h"

#include <cstdio>

#include "model/parameters.h"
#include "platform/dialog.h"
#include "shell/resource_dialogs.h"

namespace {

constexpr int kIdVersion = 108;
constexpr int kIdDate = 110;

}  // namespace

int ShowAbout() {
  // Each key's state as it is now, all three read.
  const int shift = IsKeyDown(KeyShift);
  const int control = IsKeyDown(KeyControl);
  const int alt = IsKeyDown(KeyAlt);
  if (shift && control && alt) {
    RunModalDialog(kAlternativeDialog, gMainWindow, AlternativeDialogProc);
    return kAlternativeDialog;
  }
  RunModalDialog(kAboutDialog, gMainWindow, AboutDialogProc);
  return kAboutDialog;
}

int AboutDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmInitDialog) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.2f", kProgramVersion);
    SetDialogItemText(dialog, kIdVersion, text);
    std::snprintf(text, sizeof text, "%s", kProgramDate);
    SetDialogItemText(dialog, kIdDate, text);
    return 1;  // the dialog system sets the default focus
  }
  if (message == DmCommand && id == IdOkButton) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

int AlternativeDialogProc(WindowHandle dialog, unsigned message, int id) {
  if (message == DmCommand && id == IdOkButton) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}
