/*
 * Lays out five dialogs as constant tables of controls and hands them to the dialog platform. Each
 * control row gives an id, a kind, its text, a position and size in dialog units, and style flags;
 * kShellDialogs then ties each control array to a dialog number, title, size and font.
 * RegisterShellDialogs passes that table on, together with the function that makes the pictures.
 * Rows that other code reads or fills take their ids from ParamDialogId, SettingsDialogId and
 * DelayDialogId, while fixed labels and frames carry plain numbers. Row order matters as well as
 * position, because grouping and tab order follow it.
 */
#include "shell/resource_dialogs.h"

#include <cstddef>

#include "display/settingsdialog.h"
#include "model/runcontrol.h"
#include "params/paramdialog_ids.h"
#include "platform/qt/dialog_qt.h"
#include "shell/artwork.h"

namespace {

// Marks a row that starts a new control group; the group runs on until the next row with this
// flag. Radio buttons exclude each other only within one group, so "Sine" carries it, "From file"
// after it does not, and the plot that follows carries it again to close the pair. Adding it to
// "From file" would split the two choices.
constexpr int G = StyleGroup;
// Lets the Tab key stop at a control. The stops come in row order, not screen order: in "Edit
// parameters" Load..., Save..., OK and Cancel are the last rows and so come after the edits.
// Moving a row therefore changes keyboard use even when its coordinates stay the same.
constexpr int T = StyleTabStop;
// Lets an edit scroll sideways when its text is wider than the box. The two curve-file edits
// depend on it, since a path easily outgrows their 148 units; a Windows edit control without this
// style stops taking characters at its right edge.
constexpr int H = StyleAutoHScroll;
namespace pid = ParamDialogId;
namespace sid = SettingsDialogId;

// ---- 1: About Tarnek -------------------------------------------------------

const DialogControl kAboutControls[] = {
    {1, CtlPushButton, "Ok", 20, 132, 50, 14, G | T},
    {102, CtlIcon, "TarnekLogo", 124, 8, 111, 34, G},
    {103, CtlCentredText, "A process-based simulator for barrier-type reservoirs", 84, 45, 176, 8, G},
    {105, CtlCentredText,
     "Tarnek is research and teaching software. It comes without any warranty; "
     "check its results against field data before you rely on them.",
     96, 113, 164, 39, G},
    {106, CtlCentredText, "Written by the Tarnek developers", 104, 70, 132, 8, G},
    {107, CtlCentredText, "Coastal Sedimentology Group", 104, 82, 132, 8, G},
    {104, CtlCentredText, "Free for research and teaching", 104, 94, 132, 8, G},
    {101, CtlLeftText, "Version:", 109, 56, 24, 8, G},
    {108, CtlLeftText, "0.00", 137, 56, 15, 8, G},
    {109, CtlLeftText, "Date:", 161, 56, 19, 8, G},
    {110, CtlLeftText, "1 Jan 2000", 181, 56, 55, 8, G},
    {111, CtlBitmap, "IDB_barrier", 12, 13, 71, 92, G},
};

// ---- 2: Edit parameters ------------------------------------------------------
// Two columns of two group boxes; a row is a label and its edit, 18 units apart.

const DialogControl kParameterControls[] = {
    {101, CtlGroupBox, "Grid && initial topography", 7, 7, 164, 86, G},
    {102, CtlLeftText, "Number of grid nodes", 15, 23, 100, 8, G},
    {pid::kNodes, CtlEdit, "100", 119, 21, 44, 12, G | T | H},
    {103, CtlLeftText, "Grid spacing dx [m]", 15, 41, 100, 8, G},
    {pid::kSpacing, CtlEdit, "100.0", 119, 39, 44, 12, G | T | H},
    {110, CtlLeftText, "Grid relief dy [m]", 15, 59, 100, 8, G},
    {pid::kRelief, CtlEdit, "0.5", 119, 57, 44, 12, G | T | H},
    {111, CtlLeftText, "Highest elevation [m]", 15, 77, 100, 8, G},
    {pid::kHighest, CtlEdit, "20.0", 119, 75, 44, 12, G | T | H},

    {114, CtlGroupBox, "Simulation time controls", 7, 100, 164, 68, G},
    {104, CtlLeftText, "Total run time", 15, 116, 100, 8, G},
    {pid::kRunTime, CtlEdit, "2000000", 119, 114, 44, 12, G | T | H},
    {105, CtlLeftText, "Time step", 15, 134, 100, 8, G},
    {pid::kTimeStep, CtlEdit, "5000", 119, 132, 44, 12, G | T | H},

    // The two forcing groups: the oscillation's rows or, "From file", a
    // curve file's name and Browse... in their place; beside them the choice
    // and a small plot of the forcing over the run.
    {124, CtlGroupBox, "Sediment supply controls", 177, 7, 276, 86, G},
    {pid::kSupplyPeriodLabel, CtlLeftText, "Oscillation period", 185, 23, 100, 8, G},
    {pid::kSupplyPeriod, CtlEdit, "100000", 289, 21, 44, 12, G | T | H},
    {pid::kSupplyPhaseLabel, CtlLeftText, "Oscillation phase * PI", 185, 41, 100, 8, G},
    {pid::kSupplyPhase, CtlEdit, "0.0", 289, 39, 44, 12, G | T | H},
    {pid::kSupplyAmplitudeLabel, CtlLeftText, "Oscillation amplitude", 185, 59, 100, 8, G},
    {pid::kSupplyAmplitude, CtlEdit, "0.0", 289, 57, 44, 12, G | T | H},
    {pid::kMeanSupplyLabel, CtlLeftText, "Mean supply", 185, 77, 100, 8, G},
    {pid::kMeanSupply, CtlEdit, "0.0", 289, 75, 44, 12, G | T | H},
    {pid::kSupplyFileLabel, CtlLeftText, "Supply curve file (time, m2 per time unit)", 185, 23, 148, 8, G},
    {pid::kSupplyFile, CtlEdit, "", 185, 37, 148, 12, G | T | H},
    {pid::kSupplyBrowse, CtlPushButton, "Browse...", 283, 55, 50, 14, G | T},
    {pid::kSupplySine, CtlAutoRadioButton, "Sine", 345, 20, 34, 10, G | T},
    {pid::kSupplyFromFile, CtlAutoRadioButton, "From file", 383, 20, 64, 10, 0},
    {pid::kSupplyPlot, CtlPlot, "", 345, 33, 100, 42, G},
    {pid::kSupplyRange, CtlLeftText, "", 345, 78, 104, 8, G},

    {117, CtlGroupBox, "Sea-level controls", 177, 100, 276, 68, G},
    {pid::kSeaPeriodLabel, CtlLeftText, "Oscillation period", 185, 116, 100, 8, G},
    {pid::kSeaPeriod, CtlEdit, "100000", 289, 114, 44, 12, G | T | H},
    {pid::kSeaPhaseLabel, CtlLeftText, "Oscillation phase * PI", 185, 134, 100, 8, G},
    {pid::kSeaPhase, CtlEdit, "0.0", 289, 132, 44, 12, G | T | H},
    {pid::kSeaAmplitudeLabel, CtlLeftText, "Oscillation amplitude [m]", 185, 152, 100, 8, G},
    {pid::kSeaAmplitude, CtlEdit, "0.0", 289, 150, 44, 12, G | T | H},
    {pid::kSeaFileLabel, CtlLeftText, "Sea-level curve file (time, m)", 185, 116, 148, 8, G},
    {pid::kSeaFile, CtlEdit, "", 185, 130, 148, 12, G | T | H},
    {pid::kSeaBrowse, CtlPushButton, "Browse...", 283, 148, 50, 14, G | T},
    {pid::kSeaSine, CtlAutoRadioButton, "Sine", 345, 113, 34, 10, G | T},
    {pid::kSeaFromFile, CtlAutoRadioButton, "From file", 383, 113, 64, 10, 0},
    {pid::kSeaPlot, CtlPlot, "", 345, 126, 100, 30, G},
    {pid::kSeaRange, CtlLeftText, "", 345, 158, 104, 8, G},

    {pid::kLoad, CtlPushButton, "Load...", 7, 190, 50, 14, G | T},
    {pid::kSave, CtlPushButton, "Save...", 63, 190, 50, 14, G | T},
    {1, CtlDefPushButton, "OK", 347, 190, 50, 14, G | T},
    {2, CtlPushButton, "Cancel", 403, 190, 50, 14, G | T},
};

// ---- 3: Alternative Beach Model ----------------------------------------------

const DialogControl kAlternativeControls[] = {
    {1, CtlPushButton, "OK", 96, 164, 44, 14, G | T},
    {101, CtlBitmap, "paasei", 12, 4, 225, 138, G},
};

// ---- 4: Delay ----------------------------------------------------------------
// The two radio buttons share the group that "Delay:" starts; the edit and
// its label sit between them without starting a group of their own.

const DialogControl kDelayControls[] = {
    {103, CtlGroupBox, "Set delay between successive iterations in milliseconds", 7, 7, 226, 68, G},
    {DelayDialogId::kDelayOn, CtlAutoRadioButton, "Delay:", 22, 27, 38, 10, G | T},
    {DelayDialogId::kDelayEdit, CtlEdit, "0", 62, 26, 28, 12, T | H},
    {101, CtlLeftText, "[1-999]", 96, 28, 40, 8, StyleNone},
    {DelayDialogId::kNoDelay, CtlAutoRadioButton, "No delay", 22, 51, 60, 10, T},
    {1, CtlDefPushButton, "OK", 62, 88, 50, 14, G | T},
    {2, CtlPushButton, "Cancel", 128, 88, 50, 14, G | T},
};

// ---- 5: Display Settings -----------------------------------------------------
// The template order fixes the tab order 1, 2, 107, 110, 111, 112, 104,
// 114 .. 121, 123, 130, 136, 129, 131, 132, 133, 135. Each group box starts
// a radio group; 133 sits inside the layout group but is a check box, so
// 135 still belongs to the layout buttons. The edits do not scroll.

const DialogControl kDisplaySettingsControls[] = {
    {1, CtlPushButton, "OK", 157, 172, 50, 14, G | T},
    {2, CtlPushButton, "Cancel", 84, 172, 50, 14, G | T},

    {105, CtlGroupBox, "Time lines", 8, 9, 116, 51, G},
    {106, CtlLeftText, "Plot time lines every", 17, 23, 64, 12, StyleNone},
    {sid::kTimelines, CtlEdit, "10", 81, 21, 16, 12, T},
    {108, CtlLeftText, "lines", 101, 23, 20, 12, StyleNone},
    {134, CtlLeftText, "(0 = Do not plot timelines)", 17, 38, 88, 8, StyleNone},

    {101, CtlGroupBox, "Wells", 8, 65, 116, 99, G},
    {102, CtlLeftText, "Position Well 1", 16, 98, 60, 8, StyleNone},
    {sid::kWell1, CtlEdit, "35", 79, 96, 20, 12, T},
    {103, CtlLeftText, "Position Well 2", 16, 114, 60, 8, StyleNone},
    {sid::kWell2, CtlEdit, "40", 79, 112, 20, 12, T},
    {109, CtlLeftText, "Position Well 3", 16, 130, 60, 8, StyleNone},
    {sid::kWell3, CtlEdit, "45", 79, 128, 20, 12, T},
    {sid::kPlotWells, CtlAutoCheckBox, "Plot wells", 16, 80, 48, 12, T},

    {113, CtlGroupBox, "Color scale", 132, 65, 176, 99, G},
    {101, CtlBitmap, "regenboog", 224, 77, 43, 62, StyleNone},
    {124, CtlLeftText, "Grain size [mu]", 141, 80, 55, 8, StyleNone},
    {sid::kGrainMin, CtlEdit, "4", 198, 78, 24, 12, T},
    {sid::kGrainMax, CtlEdit, "2000", 269, 78, 32, 12, T},
    {125, CtlLeftText, "Sorting", 141, 97, 55, 8, StyleNone},
    {sid::kSortMin, CtlEdit, "-5", 198, 94, 24, 12, T},
    {sid::kSortMax, CtlEdit, "+5", 269, 94, 32, 12, T},
    {126, CtlLeftText, "Porosity [v/v]", 141, 113, 55, 8, StyleNone},
    {sid::kPoroMin, CtlEdit, "0", 198, 110, 24, 12, T},
    {sid::kPoroMax, CtlEdit, "0.40", 269, 110, 32, 12, T},
    {127, CtlLeftText, "Permeability [mD]", 141, 129, 55, 8, StyleNone},
    {sid::kPermMin, CtlEdit, "0.1", 198, 126, 24, 12, T},
    {sid::kPermMax, CtlEdit, "10000", 269, 126, 32, 12, T},

    {122, CtlGroupBox, "Grid display", 132, 9, 76, 51, G},
    {sid::kGridCornerpoints, CtlAutoRadioButton, "Cornerpoints", 139, 21, 62, 10, T},
    {sid::kGridColumns, CtlAutoRadioButton, "Columns", 139, 33, 62, 10, T},
    {sid::kGridNone, CtlAutoRadioButton, "None", 139, 45, 62, 10, T},

    {128, CtlGroupBox, "Plot Layout", 220, 8, 88, 52, G},
    {sid::kLayoutNormal, CtlAutoRadioButton, "Normal", 228, 18, 74, 10, T},
    {sid::kLayoutFlattenedToTop, CtlAutoRadioButton, "Flattened to top", 228, 28, 74, 10, T},
    {sid::kLayoutWheeler, CtlAutoRadioButton, "Wheeler", 228, 49, 74, 10, T},
    {sid::kPlotImported, CtlThreeState, "Plot imported wells", 16, 144, 84, 12, T},
    {sid::kLayoutFlattenedToBase, CtlAutoRadioButton, "Flattened to base", 228, 39, 74, 10, T},
};

// Takes the array by reference, so the compiler deduces the number of rows: kDelayControls gives 7
// and kAlternativeControls gives 2. Rows can be added or removed without a count to keep in step.
// A plain pointer does not compile here, whereas a sizeof division would accept one and quietly
// give a wrong number.
template <std::size_t N>
constexpr int Count(const DialogControl (&)[N]) {
  // N is an unsigned std::size_t and the function returns int, so the conversion is spelled out;
  // these tables are far too short for it to lose anything.
  return static_cast<int>(N);
}

}  // namespace

// Each entry holds number, title, width, height, font, point size, dialog styles, control array
// and row count. The size must leave room for the controls: in "Edit parameters" the right-hand
// groups start at 177 and are 276 wide, so they end at 453 and leave a margin of 7 within 460. The
// entries point at the arrays above, which live as long as the program. A const at namespace scope
// is private to its source file by default; the extern declaration in the header is what lets
// other files link to this table.
const DialogTemplate kShellDialogs[] = {
    {kAboutDialog, "About Tarnek", 275, 168, "MS Sans Serif", 8, DialogCentred | DialogContextHelp,
     kAboutControls, Count(kAboutControls)},
    {kParameterDialog, "Edit parameters", 460, 218, "MS Sans Serif", 8, 0, kParameterControls,
     Count(kParameterControls)},
    {kAlternativeDialog, "Alternative Beach Model", 259, 196, "MS Sans Serif", 8,
     DialogCentred | DialogContextHelp, kAlternativeControls, Count(kAlternativeControls)},
    {kDelayDialog, "Delay", 240, 112, "MS Sans Serif", 8, 0, kDelayControls, Count(kDelayControls)},
    {kDisplaySettingsDialog, "Display Settings", 319, 200, "MS Sans Serif", 8, 0,
     kDisplaySettingsControls, Count(kDisplaySettingsControls)},
};
// Worked out here because the header declares the table without a bound, so sizeof cannot be
// applied to it elsewhere. Count accepts only arrays of DialogControl, hence the written-out
// division. With the five entries above it gives 5, and a new entry is counted automatically.
const int kShellDialogCount = static_cast<int>(sizeof(kShellDialogs) / sizeof(kShellDialogs[0]));

// Reached from TarnekMain through RegisterShellResources, after InstallQtServices has set up the
// dialog backend and before the main window is created. Both steps therefore come before any
// command from the window can open a dialog.
void RegisterShellDialogs() {
  // The array decays to a pointer in this call and loses its length, so the count has to go with
  // it.
  RegisterDialogTemplates(kShellDialogs, kShellDialogCount);
  // Passes the function itself, not a picture. In the icon and bitmap rows the text field is an
  // image name, not a caption: "TarnekLogo", "IDB_barrier", "paasei" and "regenboog". Renaming one
  // of them here means renaming it in the artwork too.
  SetDialogImageProvider(MakeArtworkBitmap);
}
