#include "sectiondata/report.h"

#include <string>

#include "platform/msgbox.h"
#include "platform/window.h"

void ReportSectionWriteFailure(const char* what, const char* path, const char* reason) {
  const std::string text = std::string("Could not write the ") + what + "\n" + path + "\n" + reason;
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
}
