// Control ids of the "Edit parameters" dialog, shared by its template (the
// shell's resource script) and its procedure (params/paramdialog.cpp).
#pragma once

namespace ParamDialogId {
// Grid and initial topography.
constexpr int kNodes = 106;
constexpr int kSpacing = 107;
constexpr int kRelief = 112;
constexpr int kHighest = 113;
// Time controls.
constexpr int kRunTime = 108;
constexpr int kTimeStep = 109;
// Sea level: the oscillation's labels and edits, or a curve file.
constexpr int kSeaPeriodLabel = 118;
constexpr int kSeaPhaseLabel = 119;
constexpr int kSeaAmplitudeLabel = 120;
constexpr int kSeaPeriod = 121;
constexpr int kSeaPhase = 122;
constexpr int kSeaAmplitude = 123;
constexpr int kSeaFileLabel = 143;
constexpr int kSeaFile = 144;
constexpr int kSeaBrowse = 145;
constexpr int kSeaSine = 148;
constexpr int kSeaFromFile = 149;
constexpr int kSeaPlot = 151;
constexpr int kSeaRange = 153;
// Sediment supply, likewise.
constexpr int kSupplyPeriodLabel = 125;
constexpr int kSupplyPhaseLabel = 126;
constexpr int kSupplyAmplitudeLabel = 127;
constexpr int kSupplyPeriod = 128;
constexpr int kSupplyPhase = 129;
constexpr int kSupplyAmplitude = 130;
constexpr int kMeanSupplyLabel = 136;
constexpr int kMeanSupply = 137;
constexpr int kSupplyFileLabel = 140;
constexpr int kSupplyFile = 141;
constexpr int kSupplyBrowse = 142;
constexpr int kSupplySine = 146;
constexpr int kSupplyFromFile = 147;
constexpr int kSupplyPlot = 150;
constexpr int kSupplyRange = 152;
// Parameter files.
constexpr int kLoad = 138;
constexpr int kSave = 139;
}  // namespace ParamDialogId
