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
  gExtendedError = 0;
  int chosen = gHandler(request, &gExtendedError);
  if (chosen && request.save) ApplyDefaultExtension(request.fileName, request);
  return chosen;
}

unsigned long FileDialogExtendedError() { return gExtendedError; }

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler previous = gHandler;
  gHandler = handler ? handler : CancelDialog;
  return previous;
}

void ApplyDefaultExtension(char* fileName, const FileDialogRequest& request) {
  if (!fileName || !request.defaultExtension) return;
  const char* base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  if (std::strchr(base, '.')) return;  // the name has an extension of its own
  int index = request.filterIndex - 1;
  if (index < 0 || index >= request.filterCount || !request.filters[index].pattern) return;
  const char* dot = std::strrchr(request.filters[index].pattern, '.');
  if (!dot || std::strchr(dot, '*')) return;  // "*.*": no extension to add
  if (std::strlen(fileName) + std::strlen(dot) >= static_cast<size_t>(kFileNameSize)) return;
  std::strcat(fileName, dot);
}

void ReportFileDialogFailure(WindowHandle owner, const char* prefix) {
  const unsigned long code = FileDialogExtendedError();
  if (code == 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "%s%lu", prefix, code);
  ShowMessageBox(owner, text, "WARNING", MbOk | MbIconError);
}
