/*
 * Routes message boxes through one atomically swappable handler, by default a stderr printer that
 * answers at once without waiting for anyone. The detail travels beside the call in a thread-local
 * pointer, set just before the handler runs and cleared after it, so only a handler on the calling
 * thread can read it.
 */
#include "platform/msgbox.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

thread_local const char* tDetail = "";

int StderrMessageBox(WindowHandle, const char* text, const char* caption, int flags) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Tarnek", text ? text : "");
  if (*tDetail) std::fprintf(stderr, "  %s\n", tDetail);
  // The low nibble is the button set: MbYesNo | MbIconStop is 0x14, masks to 4 and answers IdNo.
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

int ShowMessageBoxDetail(WindowHandle owner, const char* text, const char* detail,
                         const char* caption, int flags) {
  tDetail = detail ? detail : "";
  int answer = ShowMessageBox(owner, text, caption, flags);
  tDetail = "";
  return answer;
}

const char* MessageBoxDetail() { return tDetail; }

std::string PathAndReason(const char* path, int error) {
  std::string text = path && *path ? path : "(no file name)";
  if (error != 0) {
    text += ": ";
    text += std::strerror(error);
  }
  return text;
}
