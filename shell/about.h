// The About command and the procedures of the About box (resource 1) and
// of the alternative dialog (resource 3).
#pragma once
#include "platform/window.h"

// Command 11853: the alternative dialog when Shift, Ctrl and Alt are all
// held down at this moment, else the About box; modal over gMainWindow.
// Returns the template shown.
int ShowAbout();

int AboutDialogProc(WindowHandle dialog, unsigned message, int id);
int AlternativeDialogProc(WindowHandle dialog, unsigned message, int id);
