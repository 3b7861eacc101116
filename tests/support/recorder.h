// Test support: records the message boxes that code under test shows
// instead of showing them, and answers file dialogs from a script.
#pragma once
#include <string>
#include <vector>

#include "platform/filedialog.h"
#include "platform/msgbox.h"

struct RecordedBox {
  std::string text;
  std::string caption;  // "" when the box had no caption
  int flags;
  WindowHandle owner;
  std::string detail = "";  // ShowMessageBoxDetail's detail, "" when none
};

// While an instance lives, every message box is recorded (and answered with
// `answer`, IdOk by default) instead of printed.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  const std::vector<RecordedBox>& boxes() const;
  void clear();
  void setAnswer(int answer);  // what a Yes/No box returns (IdYes or IdNo)

 private:
  MessageBoxHandler previous_;
};

// While an instance lives, file dialogs return `name` (chosen = 1) or cancel
// with `extendedError`; the last request is kept for inspection.
class FileDialogScript {
 public:
  FileDialogScript();
  ~FileDialogScript();
  FileDialogScript(const FileDialogScript&) = delete;
  FileDialogScript& operator=(const FileDialogScript&) = delete;

  void choose(const std::string& name, int filterIndex = 0);  // 0 keeps the proposed type
  void cancel(unsigned long extendedError = 0);

  int calls() const;
  const std::string& lastTitle() const;
  const std::vector<std::string>& lastFilters() const;  // "description|pattern"
  int lastSave() const;
  int lastOverwritePrompt() const;
  const std::string& lastProposedName() const;
  int lastFilterIndex() const;

 private:
  FileDialogHandler previous_;
};
