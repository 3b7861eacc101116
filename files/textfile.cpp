#include "files/textfile.h"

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

FILE* OpenTextFileForWriting(AtomicSave& save, const char* path) {
  FILE* file = BeginAtomicSave(save, path, "w");
  if (!file) ShowCouldNotOpen();
  return file;
}

int CloseWrittenTextFile(AtomicSave& save) {
  if (CommitAtomicSave(save)) return 1;
  std::string text = "Could not write file\n";
  text += save.target;
  if (save.error != 0) {
    text += "\n";
    text += std::strerror(save.error);
  }
  // A device such as /dev/full is written in place and keeps what it got.
  text += save.direct ? "\nThe file is incomplete." : "\nThe file was not changed.";
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
  return 0;
}

int ReadTextLine(FILE* file, char* line, int maxChars) {
  return std::fgets(line, maxChars + 1, file) != nullptr;
}
