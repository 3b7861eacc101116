// The resource script: menus and accelerators as tables, in the order the
// widgets show them.
#include "shell/resources.h"

#include <cstring>

#include "shell/resource_dialogs.h"

namespace {

// A flat list that spells out a tree: MenuPopup opens a level and MenuEnd closes it. "Vertical
// scale" lies inside "Display", so two MenuEnd rows follow each other there; dropping one would
// pull "Help" into "Display". The key text after a tab is only a label, and the working keys are
// in kSimAccelerators, so change both together. Stop, Pause and Resume start greyed to match the
// idle row of UpdateRunMenu.
constexpr MenuEntry kSimMenu[] = {
    {MenuPopup, 0, "&File", 0},
    {MenuItem, CmdOpen, "&Open...\tCtrl+O", MenuGreyed},
    {MenuItem, CmdNew, "&New\tCtrl+N", MenuGreyed},
    {MenuItem, CmdSave, "&Save\tCtrl+S", MenuGreyed},
    {MenuItem, CmdSavePicture, "&Save Picture as...", 0},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdImportWells, "&Import Wells...", 0},
    {MenuItem, CmdExportWells, "&Export Wells...", 0},
    {MenuItem, CmdExportImex, "Export to I&MEX...", 0},
    {MenuItem, CmdExportEclipse, "Export to OPM Flow...", 0},
    {MenuItem, CmdExportSectionData, "Export Section Data...", 0},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdPrintSetup, "Print &Setup...", MenuGreyed},
    {MenuItem, CmdPrint, "&Print picture...", MenuGreyed},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdExit, "E&xit\tAlt+F4", 0},
    {MenuEnd, 0, nullptr, 0},

    {MenuPopup, 0, "&Edit", 0},
    {MenuItem, CmdCut, "Cu&t\tCtrl+X", MenuGreyed},
    {MenuItem, CmdCopy, "&Copy\tCtrl+C", MenuGreyed},
    {MenuItem, CmdPaste, "&Paste\tCtrl+V", MenuGreyed},
    {MenuEnd, 0, nullptr, 0},

    {MenuPopup, 0, "&Simulation", 0},
    {MenuItem, CmdParameters, "&Parameters...", 0},
    {MenuItem, CmdDelay, "&Delay...", 0},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdRun, "&Run\tCtrl+R", 0},
    {MenuItem, CmdStop, "&Stop\t<Esc>", MenuGreyed},
    {MenuItem, CmdPause, "&Pause\t<Space>", MenuGreyed},
    {MenuItem, CmdResume, "Resu&me\t<Ctrl+Space>", MenuGreyed},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdConditionToWells, "&Condition to wells", MenuGreyed},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdFlowSimulation, "Flow Simulation...", MenuGreyed},
    {MenuEnd, 0, nullptr, 0},

    {MenuPopup, 0, "&Display", 0},
    {MenuItem, CmdGrainSize, "&Grain size", MenuChecked},
    {MenuItem, CmdSorting, "&Sorting", 0},
    {MenuItem, CmdPermeability, "&Permeability", 0},
    {MenuItem, CmdPorosity, "P&orosity", 0},
    {MenuItem, CmdFacies, "&Facies", 0},
    {MenuItem, CmdSystemsTract, "Systems &tract", 0},
    {MenuSeparator, 0, nullptr, 0},
    {MenuItem, CmdSettings, "S&ettings...", 0},
    {MenuItem, CmdSectionSummary, "Section Su&mmary...", 0},
    {MenuSeparator, 0, nullptr, 0},
    {MenuPopup, 0, "&Zoom", 0},
    {MenuItem, CmdZoomIn, "Zoom &in 2x", 0},
    {MenuItem, CmdZoomOut, "Zoom &out 2x", 0},
    {MenuItem, CmdZoomFull, "Zoom &100%", 0},
    {MenuEnd, 0, nullptr, 0},
    {MenuPopup, 0, "&Vertical scale", 0},
    {MenuItem, CmdVerticalEnlarge, "Enlarge 2x", 0},
    {MenuItem, CmdVerticalReduce, "Reduce 2x", 0},
    {MenuItem, CmdVerticalFull, "Full scale", 0},
    {MenuEnd, 0, nullptr, 0},
    {MenuEnd, 0, nullptr, 0},

    {MenuPopup, 0, "Help", 0},
    {MenuItem, CmdHelp, "&Help...", 0},
    {MenuItem, CmdAbout, "&About Tarnek...", 0},
    {MenuEnd, 0, nullptr, 0},
};

// One submenu, of which the right-button handling shows the first.
constexpr MenuEntry kPopupMenu[] = {
    {MenuPopup, 0, "Popup", 0},
    {MenuItem, CmdPopupZoomIn, "Zoom in 2x", 0},
    {MenuItem, CmdPopupZoomOut, "Zoom out 2x", 0},
    {MenuItem, CmdPopupZoomFull, "Zoom Full", 0},
    {MenuEnd, 0, nullptr, 0},
};

// Space is listed twice, alone for Pause and with Ctrl for Resume; the modifiers tell them apart.
constexpr Accelerator kSimAccelerators[] = {
    {'O', AccelControl, CmdOpen},   {'N', AccelControl, CmdNew},
    {'S', AccelControl, CmdSave},   {'P', AccelControl, CmdPrint},
    {VkF4, AccelAlt, CmdExit},      {'X', AccelControl, CmdCut},
    {'C', AccelControl, CmdCopy},   {'V', AccelControl, CmdPaste},
    {'R', AccelControl, CmdRun},    {VkSpace, AccelNone, CmdPause},
    {VkEscape, AccelNone, CmdStop}, {VkSpace, AccelControl, CmdResume},
};

constexpr MenuResource kMenus[] = {
    {"SimMenu", kSimMenu, static_cast<int>(sizeof kSimMenu / sizeof kSimMenu[0])},
    {"PopupMenu", kPopupMenu, static_cast<int>(sizeof kPopupMenu / sizeof kPopupMenu[0])},
};

// "SimMenu" also names a menu; the two do not clash, because each lookup searches its own array.
constexpr AcceleratorTable kAcceleratorTables[] = {
    {"SimMenu", kSimAccelerators,
     static_cast<int>(sizeof kSimAccelerators / sizeof kSimAccelerators[0])},
};

}  // namespace

// Compares names exactly, including case, so "simmenu" finds nothing. The result points into a
// constant table and must not be freed.
const MenuResource* FindMenuResource(const char* name) {
  // strcmp has undefined behaviour on a null pointer, so null is answered first.
  if (!name) return nullptr;
  // Iterates by reference because the element's address is returned; a copy would be gone after
  // the return.
  for (const MenuResource& menu : kMenus)
    if (std::strcmp(menu.name, name) == 0) return &menu;
  return nullptr;
}

// Works as FindMenuResource does, over the accelerator tables.
const AcceleratorTable* FindAcceleratorTable(const char* name) {
  if (!name) return nullptr;
  for (const AcceleratorTable& table : kAcceleratorTables)
    if (std::strcmp(table.name, name) == 0) return &table;
  return nullptr;
}

// The first entry matching both key and modifiers wins. Ctrl+Space arrives as 0x20 with 2, passes
// over the Pause entry, whose modifiers are 0, and returns CmdResume. Ctrl+Shift+R has modifiers 3
// and matches nothing. Menu greying plays no part here.
int TranslateAccelerator(const AcceleratorTable& table, int key, int modifiers) {
  for (int i = 0; i < table.count; ++i)
    if (table.entries[i].key == key && table.entries[i].modifiers == modifiers)
      return table.entries[i].command;
  // No command in kSimAccelerators is 0, so this cannot be mistaken for one.
  return 0;
}

// Only the dialogs need registering; menus and accelerators are constant tables found by name.
void RegisterShellResources() { RegisterShellDialogs(); }
