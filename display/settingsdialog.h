// The "Display Settings" dialog (resource 5): time-line interval, well
// positions and overlays, colour-scale limits, grid display and layout.
// It edits gView and gParams in place; the caller redraws afterwards.
#pragma once
#include "platform/window.h"

int DisplaySettingsDialogProc(WindowHandle dialog, unsigned message, int id);
