#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>

namespace {

int StderrMessageBox(WindowHandle, const char* text, const char* caption, int flags) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Tarnek", text ? text : "");
  return (flags & 0x0f) == MbYesNo ? IdNo : IdOk;
}

std::atomic<MessageBoxHandler> gHandler{StderrMessageBox};

}  // namespace

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, int flags) {
  return gHandler.load()(owner, text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return gHandler.exchange(handler ? handler : StderrMessageBox);
}
