// The program's resource script as data: the menu bar "SimMenu", the popup
// menu "PopupMenu" and the accelerator table "SimMenu". The main window
// builds its widgets from these tables; the dialog templates and the
// artwork (icons, cursors, bitmaps) live in resource_dialogs.* and
// artwork.* beside this file.
#pragma once

#include "display/property_commands.h"

// Command ids of the menus; the property items' ids are the display's.
enum CommandId {
  CmdOpen = 11842,
  CmdSavePicture = 11843,
  CmdSave = 11844,
  CmdNew = 11845,
  CmdExit = 11846,
  CmdCopy = 11847,
  CmdPaste = 11848,
  CmdPrintSetup = 11849,
  CmdPrint = 11850,
  CmdParameters = 11851,
  CmdRun = 11852,
  CmdAbout = 11853,
  CmdHelp = 11854,
  CmdCut = 11855,
  CmdGrainSize = kCmdGrainSize,
  CmdPermeability = kCmdPermeability,
  CmdPause = 11858,
  CmdSorting = kCmdSorting,
  CmdPorosity = kCmdPorosity,
  CmdExportImex = 11861,
  CmdStop = 11862,
  CmdZoomIn = 11863,
  CmdZoomOut = 11864,
  CmdZoomFull = 11865,
  CmdVerticalEnlarge = 11866,
  CmdVerticalReduce = 11867,
  CmdSettings = 11868,
  CmdVerticalFull = 11869,
  CmdFacies = kCmdFacies,
  CmdDelay = 11871,
  CmdImportWells = 11872,
  CmdExportWells = 11873,
  CmdConditionToWells = 11874,
  CmdExportEclipse = 11876,
  CmdExportSectionData = 11877,
  CmdFlowSimulation = 11881,
  CmdResume = 11890,
  CmdSystemsTract = kCmdSystemsTract,
  CmdSectionSummary = 11911,
  CmdPopupZoomFull = 21842,
  CmdPopupZoomOut = 21843,
  CmdPopupZoomIn = 21844,
};

enum MenuEntryKind {
  MenuItem,       // a command
  MenuSeparator,
  MenuPopup,      // opens a submenu; the entries up to its MenuEnd belong to it
  MenuEnd,
};

enum MenuItemFlags {
  MenuEnabled = 0,
  MenuGreyed = 1,
  MenuChecked = 2,
};

struct MenuEntry {
  MenuEntryKind kind;
  int id;            // command id of a MenuItem, 0 otherwise
  const char* text;  // "&Open...\tCtrl+O": mnemonic with &, key text after the tab
  int flags;         // MenuItemFlags: the initial state
};

struct MenuResource {
  const char* name;  // "SimMenu", "PopupMenu"
  const MenuEntry* entries;
  int count;
};

// Modifier bits of an accelerator; a modifier not listed must be up.
enum AcceleratorModifiers {
  AccelNone = 0,
  AccelShift = 1,
  AccelControl = 2,
  AccelAlt = 4,
};

// Virtual keys used by the accelerator table (the letters are their
// upper-case character codes).
enum AcceleratorKey {
  VkEscape = 0x1b,
  VkSpace = 0x20,
  VkF4 = 0x73,
};

struct Accelerator {
  int key;        // virtual key: 'O', VkSpace, VkF4, ...
  int modifiers;  // AcceleratorModifiers
  int command;
};

struct AcceleratorTable {
  const char* name;  // "SimMenu"
  const Accelerator* entries;
  int count;
};

// nullptr when no menu or table of that name exists.
const MenuResource* FindMenuResource(const char* name);
const AcceleratorTable* FindAcceleratorTable(const char* name);

// The command that keys with modifiers send through the table, 0 for none.
int TranslateAccelerator(const AcceleratorTable& table, int key, int modifiers);

// Registers the program's dialog templates (RegisterShellDialogs, with the
// artwork they show); called once at start-up.
void RegisterShellResources();
