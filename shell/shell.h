// The shell's toolkit-free face: window defaults, command dispatch, the
// run-menu greying and the menu item states the commands change. All of it
// runs on the user-interface thread.
#pragma once

// The fields the window sets at creation: view interface defaults, run
// state, delay, imported-wells flag and file-name buffers.
void SetWindowDefaults();

// Handles one command id of the menus, the popup menu or the accelerator
// table; ids without a handler are ignored.
void DispatchCommand(int id);

// Greys and enables Run, Stop, Pause, Resume and Parameters from gRunState.
// Safe to call from any thread: off the user-interface thread it is handed
// over to it.
void UpdateRunMenu();

// The Display menu's check marks: the six property items unchecked, then
// commandId checked (the property hook of SelectDisplayProperty).
void CheckPropertyMenuItem(int commandId);

// Right button at client position (x, y): the popup menu "PopupMenu".
void ShowPopupMenu(int x, int y);

// The "Section Summary" window (Display menu): opened, or raised and brought
// up to date; after reporting that there is no finished run, nothing.
void ShowSectionSummaryWindow();
// Brings an open "Section Summary" window up to date (at the end of a run).
void RefreshSectionSummaryWindow();

// The exit confirmation; on Yes the quit message is posted.
void ConfirmExit();
// Ends the message loop with code once the current command has returned.
void PostQuitMessage(int code);

// State of the main menu's item with command id (1 or 0); setting an id the
// menu does not hold does nothing, asking for it gives -1.
void SetMenuItemEnabled(int id, int enabled);
void SetMenuItemChecked(int id, int checked);
int IsMenuItemEnabled(int id);
int IsMenuItemChecked(int id);

// Installs the run hooks (live plot, menu, end of run marshalled to the
// user-interface thread) and the picture-copy hook.
void InstallShellHooks();

// The whole program: application, platform services, resources, main
// window, message loop. Returns the exit code (128 + the signal after
// SIGTERM, SIGINT or SIGHUP).
int TarnekMain(int argc, char** argv);

// SIGTERM, SIGINT and SIGHUP act as Stop followed by the end of the
// program, on the user-interface thread (owner: a QObject living there).
class QObject;
void InstallShellSignalHandlers(QObject* owner);
