/*
 * Wraps the atomic save so that its failures reach the user: beginning and committing each return
 * 1, or 0 after a message box, so a caller can simply return on 0.
 */
#include "sectiondata/report.h"

#include <cstring>
#include <string>

#include "platform/msgbox.h"
#include "platform/window.h"
#include "sectiondata/sectiondata.h"

void ReportSectionWriteFailure(const char* what, const char* path, const char* reason) {
  const std::string text = std::string("Could not write the ") + what + "\n" + path + "\n" + reason;
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
}

int BeginSectionSave(AtomicSave& save, const char* what, const char* path) {
  // Checked first, so that no save begins when there is nothing to write.
  if (!SectionDataAvailable()) return 0;
  if (BeginAtomicSavePath(save, path)) return 1;
  ReportSectionWriteFailure(what, path, std::strerror(save.error));
  return 0;
}

int CommitSectionSave(AtomicSave& save, const char* what, const char* path) {
  if (CommitAtomicSave(save)) return 1;
  ReportSectionWriteFailure(what, path, std::strerror(save.error));
  return 0;
}
