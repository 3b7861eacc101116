#include "files/textfile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

void ShowCouldNotOpen() {
  ShowMessageBox(gMainWindow, "Could not open file", "WARNING", MbOk | MbIconError);
}

}  // namespace

FILE* OpenTextFileForReading(const char* path) {
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) ShowCouldNotOpen();
  return file;
}

FILE* OpenTextFileForWriting(const char* path) {
  FILE* file = path ? std::fopen(path, "w") : nullptr;
  if (!file) ShowCouldNotOpen();
  return file;
}

int CloseWrittenTextFile(FILE* file, const char* path) {
  errno = 0;
  int failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  int error = errno;
  if (std::fclose(file) != 0 && !failed) {
    failed = 1;
    error = errno;
  }
  if (!failed) return 1;
  // The file stays as far as it got: removing it could remove a device
  // such as /dev/full, and a partial file is evidence for the user.
  std::string text = "Could not write file\n";
  text += path ? path : "";
  if (error != 0) {
    text += "\n";
    text += std::strerror(error);
  }
  text += "\nThe file is incomplete.";
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
  return 0;
}

int ReadTextLine(FILE* file, char* line, int maxChars) {
  return std::fgets(line, maxChars + 1, file) != nullptr;
}
