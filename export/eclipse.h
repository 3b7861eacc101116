// ECLIPSE-format input deck (METRIC) of the same section, wells and water
// flood as the IMEX deck, for OPM Flow and the tools that read its grids.
#pragma once
#include "platform/window.h"

// The "Export to OPM Flow..." command.
void ExportEclipse(WindowHandle owner);
// 1 when the deck was written completely, else 0 after a box saying why.
int WriteEclipseDeck(const char* path);
