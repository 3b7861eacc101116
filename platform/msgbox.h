// Modal message boxes. ShowMessageBox is the only way any subsystem talks
// to the user about a failure; the handler behind it is replaceable so that
// the batch tool prints to stderr and tests record what was shown.
#pragma once
#include <string>

#include "platform/window.h"

enum MessageBoxFlags {
  MbOk = 0x0000,
  MbYesNo = 0x0004,
  MbIconNone = 0x0000,
  MbIconStop = 0x0010,         // the stop (hand) icon; also called error icon
  MbIconError = 0x0010,
  MbIconQuestion = 0x0020,
  MbIconExclamation = 0x0030,  // also called warning icon
  MbIconWarning = 0x0030,
  MbIconInformation = 0x0040,
};

enum MessageBoxResult {
  IdOk = 1,
  IdCancel = 2,
  IdYes = 6,
  IdNo = 7,
};

// Shows a modal box; caption nullptr means the platform's default title.
// Returns the button pressed (IdOk, IdYes, IdNo).
int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, int flags);

// A box whose text the program fixes, with a detail the user also needs (the
// path and the system's reason): the desktop box shows the text alone, the
// batch tool's stderr line adds the detail. Handlers that want the detail
// read MessageBoxDetail() while they run.
int ShowMessageBoxDetail(WindowHandle owner, const char* text, const char* detail,
                         const char* caption, int flags);
// The detail of the box being shown, "" when it has none.
const char* MessageBoxDetail();

// "path: reason" for a detail line, reason being strerror(error).
std::string PathAndReason(const char* path, int error);

using MessageBoxHandler = int (*)(WindowHandle owner, const char* text, const char* caption,
                                  int flags);

// Replaces the handler; nullptr restores the default, which writes
// "caption: text" to stderr and answers IdOk (IdNo for a Yes/No box).
// Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
