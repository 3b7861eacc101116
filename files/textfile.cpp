#include "files/textfile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <string>

#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

// The box's text is fixed; the path and the reason go with it as detail.
void ShowCouldNotOpen(const char* path, int error) {
  std::string detail = PathAndReason(path, error);
  ShowMessageBoxDetail(gMainWindow, "Could not open file", detail.c_str(), "WARNING",
                       MbOk | MbIconError);
}

}  // namespace

FILE* OpenTextFileForReading(const char* path) {
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  int error = file ? 0 : path ? errno : ENOENT;
  // A folder opens for reading here but yields no line; it is no file.
  struct stat info;
  if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    file = nullptr;
    error = EISDIR;
  }
  if (!file) ShowCouldNotOpen(path, error);
  return file;
}

FILE* OpenTextFileForWriting(AtomicSave& save, const char* path) {
  FILE* file = BeginAtomicSave(save, path, "w");
  if (!file) ShowCouldNotOpen(path, save.error);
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
  text += save.direct ? "\nThe file is incomplete."
                       : "\nNothing was saved; an existing file keeps its old contents.";
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
  return 0;
}

int ReadTextLine(FILE* file, char* line, int maxChars) {
  return std::fgets(line, maxChars + 1, file) != nullptr;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}
