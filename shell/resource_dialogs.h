// The dialog templates of the resource script: About (1), "Edit
// parameters" (2), "Alternative Beach Model" (3), "Delay" (4) and
// "Display Settings" (5), as data in dialog units.
#pragma once
#include "platform/dialog.h"

constexpr int kAboutDialog = 1;
constexpr int kParameterDialog = 2;
constexpr int kAlternativeDialog = 3;
constexpr int kDelayDialog = 4;
constexpr int kDisplaySettingsDialog = 5;

extern const DialogTemplate kShellDialogs[];
extern const int kShellDialogCount;

// Registers the five templates and hands the artwork to the Qt dialog
// backend for the icon and bitmap controls. Call once at start-up, before
// the first RunModalDialog.
void RegisterShellDialogs();
