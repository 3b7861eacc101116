/*
 * Runs open and save dialogs through one replaceable handler. The choose functions fill a request
 * and pass it to ShowFileDialog, which calls the handler, records its error code and completes a
 * saved name with the selected type's extension. A dialog that gives no name leads to a report
 * built from that recorded code, so the report must come before another dialog overwrites it.
 */
#include "platform/filedialog.h"

#include <cstdio>
#include <cstring>

#include "platform/msgbox.h"

namespace {

int CancelDialog(FileDialogRequest&, unsigned long* extendedError) {
  *extendedError = 0;
  return 0;
}

FileDialogHandler gHandler = CancelDialog;
unsigned long gExtendedError = 0;

}  // namespace

int ShowFileDialog(FileDialogRequest& request) {
  // Cleared first, so a handler that leaves the code alone does not pass on the previous dialog's
  // failure.
  gExtendedError = 0;
  int chosen = gHandler(request, &gExtendedError);
  if (chosen && request.save) ApplyDefaultExtension(request.fileName, request);
  return chosen;
}

unsigned long FileDialogExtendedError() { return gExtendedError; }

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler previous = gHandler;
  // Null maps to CancelDialog, so gHandler can be called without a test.
  gHandler = handler ? handler : CancelDialog;
  return previous;
}

void ApplyDefaultExtension(char* fileName, const FileDialogRequest& request) {
  if (!fileName || !request.defaultExtension) return;
  // Looks for a dot only after the last slash: "out.v2/map" still gets an extension, "map.old"
  // does not.
  const char* base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  if (std::strchr(base, '.')) return;  // the name has an extension of its own
  // filterIndex counts from 1, the array from 0.
  int index = request.filterIndex - 1;
  if (index < 0 || index >= request.filterCount || !request.filters[index].pattern) return;
  const char* dot = std::strrchr(request.filters[index].pattern, '.');
  if (!dot || std::strchr(dot, '*')) return;  // "*.*": no extension to add
  // Leaves room for the terminator: 251 characters plus ".tif" make 255 and fit, while 252 make
  // 256 and the name stays unchanged.
  if (std::strlen(fileName) + std::strlen(dot) >= static_cast<size_t>(kFileNameSize)) return;
  std::strcat(fileName, dot);
}

namespace {

int ChooseFile(WindowHandle owner, const char* title, std::initializer_list<FileFilter> filters,
               char* fileName, const char* failurePrefix, int* filterIndex, int save,
               const char* defaultExtension) {
  FileDialogRequest request;
  request.owner = owner;
  request.title = title;
  // Filters beyond kMaxFileFilters are dropped.
  for (const FileFilter& filter : filters)
    if (request.filterCount < kMaxFileFilters) request.filters[request.filterCount++] = filter;
  request.filterIndex = filterIndex ? *filterIndex : 1;
  request.fileName = fileName;
  request.save = save;
  request.pathMustExist = 1;
  request.overwritePrompt = save;
  request.defaultExtension = defaultExtension;
  if (!ShowFileDialog(request)) {
    ReportFileDialogFailure(owner, failurePrefix);
    return 0;
  }
  // Written back only after a choice, so a cancel keeps the caller's selected type.
  if (filterIndex) *filterIndex = request.filterIndex;
  return 1;
}

}  // namespace

int ChooseFileToOpen(WindowHandle owner, const char* title, std::initializer_list<FileFilter> filters,
                     char* fileName, const char* failurePrefix, int* filterIndex) {
  return ChooseFile(owner, title, filters, fileName, failurePrefix, filterIndex, 0, "*");
}

int ChooseFileToSave(WindowHandle owner, const char* title, std::initializer_list<FileFilter> filters,
                     char* fileName, const char* failurePrefix, int* filterIndex,
                     const char* defaultExtension) {
  return ChooseFile(owner, title, filters, fileName, failurePrefix, filterIndex, 1, defaultExtension);
}

void ReportFileDialogFailure(WindowHandle owner, const char* prefix) {
  const unsigned long code = FileDialogExtendedError();
  // Zero means a plain cancel, which stays silent. Otherwise prefix "Error #" with code 5 shows
  // "Error #5".
  if (code == 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "%s%lu", prefix, code);
  ShowMessageBox(owner, text, "WARNING", MbOk | MbIconError);
}
