// Open and save file dialogs with filter lists, a title and a 256-character
// name buffer, and the extended error code of the last dialog.
#pragma once
#include <initializer_list>

#include "platform/window.h"

constexpr int kFileNameSize = 256;  // characters of every file-name buffer, terminator included
constexpr int kMaxFileFilters = 8;

struct FileFilter {
  const char* description;  // "Tarnek Parameter Files (*.tpf)"
  const char* pattern;      // "*.tpf"
};

struct FileDialogRequest {
  WindowHandle owner = nullptr;
  const char* title = nullptr;
  FileFilter filters[kMaxFileFilters] = {};
  int filterCount = 0;
  int filterIndex = 1;          // 1-based selected type; updated to the chosen type
  char* fileName = nullptr;     // kFileNameSize buffer: proposed name in, chosen name out
  int save = 0;                 // 1 save dialog, 0 open dialog
  int pathMustExist = 1;
  int overwritePrompt = 0;      // save: ask before replacing an existing file
  const char* defaultExtension = nullptr;  // "*": a name without extension gets the selected type's
};

// Shows the dialog. Returns 1 when the user chose a name (then in fileName,
// filterIndex set to the chosen type), 0 on cancel or failure.
int ShowFileDialog(FileDialogRequest& request);

// The extended error code of the last ShowFileDialog: 0 after a plain cancel.
unsigned long FileDialogExtendedError();

// After a dialog that returned no name: a plain cancel shows nothing; a
// failure shows "<prefix><code>" (code in decimal), caption "WARNING", error
// icon, owned by owner. The prefix is "Error #" or "GetOpenFileName
// returned Error #", as the caller's command says.
void ReportFileDialogFailure(WindowHandle owner, const char* prefix);

// The two kinds of file dialog every command asks for. The dialog proposes
// fileName (a kFileNameSize buffer) and leaves the chosen name there;
// filterIndex, when given, is the 1-based type selected in and chosen out,
// else the first type is selected; the path must exist. A save dialog asks
// before replacing a file. 1 with a name; 0 after a cancel, or after
// ReportFileDialogFailure(owner, failurePrefix) when the dialog failed.
int ChooseFileToOpen(WindowHandle owner, const char* title, std::initializer_list<FileFilter> filters,
                     char* fileName, const char* failurePrefix, int* filterIndex = nullptr);
int ChooseFileToSave(WindowHandle owner, const char* title, std::initializer_list<FileFilter> filters,
                     char* fileName, const char* failurePrefix, int* filterIndex = nullptr,
                     const char* defaultExtension = "*");

using FileDialogHandler = int (*)(FileDialogRequest& request, unsigned long* extendedError);

// Replaces the handler; nullptr restores the default, which cancels every
// dialog with extended error 0. Returns the previous handler.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// Applies the default-extension rule of a save dialog: when name has no
// extension and the selected pattern has one ("*.tif"), appends it.
void ApplyDefaultExtension(char* fileName, const FileDialogRequest& request);
