/*
 * Swaps the program's message-box and file-dialog handlers for functions that note each request
 * and return a prepared answer. The handlers are free functions, so what they record and answer
 * lives in file-level variables, not in the recorder objects. Constructing a recorder resets its
 * state, and two of the same kind alive together share it. Tests set the answer, run the code,
 * then read the record.
 */
#include "tests/support/recorder.h"

#include <cstring>

namespace {

std::vector<RecordedBox> gBoxes;
int gAnswer = IdOk;

int RecordBox(WindowHandle owner, const char* text, const char* caption, int flags) {
  gBoxes.push_back({text ? text : "", caption ? caption : "", flags, owner, MessageBoxDetail()});
  // A Yes/No box never gets IdOk: the default answer becomes IdNo, while IdYes passes through.
  // Other boxes ignore gAnswer.
  if ((flags & 0x0f) == MbYesNo) return gAnswer == IdOk ? IdNo : gAnswer;
  return IdOk;
}

struct DialogScriptState {
  int chosen = 0;
  std::string name;
  int filterIndex = 0;
  unsigned long extendedError = 0;
  int calls = 0;
  std::string title;
  std::vector<std::string> filters;
  int save = 0;
  int overwritePrompt = 0;
  std::string proposedName;
  int lastFilterIndex = 0;
};
DialogScriptState gScript;

// Copies the request before answering, because a chosen answer overwrites fileName and
// filterIndex.
int ScriptedDialog(FileDialogRequest& request, unsigned long* extendedError) {
  ++gScript.calls;
  gScript.title = request.title ? request.title : "";
  gScript.filters.clear();
  for (int i = 0; i < request.filterCount; ++i)
    gScript.filters.push_back(std::string(request.filters[i].description) + "|" +
                              request.filters[i].pattern);
  gScript.save = request.save;
  gScript.overwritePrompt = request.overwritePrompt;
  gScript.proposedName = request.fileName ? request.fileName : "";
  gScript.lastFilterIndex = request.filterIndex;
  if (!gScript.chosen) {
    *extendedError = gScript.extendedError;
    return 0;
  }
  std::strncpy(request.fileName, gScript.name.c_str(), kFileNameSize - 1);
  // strncpy adds no terminator when the name fills the count, so a longer name is cut to
  // kFileNameSize - 1 characters.
  request.fileName[kFileNameSize - 1] = '\0';
  if (gScript.filterIndex > 0) request.filterIndex = gScript.filterIndex;
  *extendedError = 0;
  return 1;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder() : previous_(SetMessageBoxHandler(RecordBox)) {
  gBoxes.clear();
  gAnswer = IdOk;
}
// Restores the handler found at construction, so nested recorders must end in reverse order.
MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(previous_); }
const std::vector<RecordedBox>& MessageBoxRecorder::boxes() const { return gBoxes; }
void MessageBoxRecorder::clear() { gBoxes.clear(); }
void MessageBoxRecorder::setAnswer(int answer) { gAnswer = answer; }

FileDialogScript::FileDialogScript() : previous_(SetFileDialogHandler(ScriptedDialog)) {
  gScript = DialogScriptState{};
}
FileDialogScript::~FileDialogScript() { SetFileDialogHandler(previous_); }
// Stays in force for later dialogs until the next choose or cancel.
void FileDialogScript::choose(const std::string& name, int filterIndex) {
  gScript.chosen = 1;
  gScript.name = name;
  gScript.filterIndex = filterIndex;
}
void FileDialogScript::cancel(unsigned long extendedError) {
  gScript.chosen = 0;
  gScript.extendedError = extendedError;
}
int FileDialogScript::calls() const { return gScript.calls; }
const std::string& FileDialogScript::lastTitle() const { return gScript.title; }
const std::vector<std::string>& FileDialogScript::lastFilters() const { return gScript.filters; }
int FileDialogScript::lastSave() const { return gScript.save; }
int FileDialogScript::lastOverwritePrompt() const { return gScript.overwritePrompt; }
const std::string& FileDialogScript::lastProposedName() const { return gScript.proposedName; }
int FileDialogScript::lastFilterIndex() const { return gScript.lastFilterIndex; }
