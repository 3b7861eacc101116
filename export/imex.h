// IMEX input deck: corner-point grid of the section between the first and
// third well, porosity and permeability, and the fixed water-flood template.
#pragma once
#include "platform/window.h"

constexpr int kImexMaxFrames = 700;  // the most time lines the deck takes (a refusal beyond)

// The "Export to IMEX..." command: refusal before a run, file dialog, deck.
void ExportImex(WindowHandle owner);
// 1 when the user chose a name (then in gImexFileName), else 0.
int ChooseImexFile(WindowHandle owner);
// 1 when the deck was written completely, else 0 after a box.
int WriteImexDeck(const char* path);
// The refusal of an export while no run was done: 1 when refused (box shown).
int RefuseExportWithoutRun();
