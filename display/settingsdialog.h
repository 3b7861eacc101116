// The "Display Settings" dialog (resource 5): time-line interval, well
// positions and overlays, colour-scale limits, grid display and layout.
// It edits gView and gParams in place; the caller redraws afterwards.
#pragma once
#include "platform/window.h"

int DisplaySettingsDialogProc(WindowHandle dialog, unsigned message, int id);

// The controls the procedure reads and sets, shared with the dialog's
// template in the shell's resource script.
namespace SettingsDialogId {
constexpr int kTimelines = 107;
constexpr int kPlotWells = 104;
constexpr int kWell1 = 110, kWell2 = 111, kWell3 = 112;
constexpr int kPlotImported = 133;
constexpr int kGridCornerpoints = 123, kGridColumns = 130, kGridNone = 136;
constexpr int kLayoutNormal = 129, kLayoutFlattenedToTop = 131, kLayoutWheeler = 132;
constexpr int kLayoutFlattenedToBase = 135;
constexpr int kGrainMin = 114, kGrainMax = 115;
constexpr int kSortMin = 116, kSortMax = 117;
constexpr int kPoroMin = 118, kPoroMax = 119;
constexpr int kPermMin = 120, kPermMax = 121;
}  // namespace SettingsDialogId
