// A file written by a library under a temporary name in the target's folder
// and renamed over the target only when the whole write succeeded, so that a
// failed write leaves the old file as it was and no part-written file.
#pragma once
#include <string>

struct SectionSave {
  std::string target;     // the file that is replaced
  std::string temporary;  // the name the library writes to
  int error = 0;          // errno of the first failure, 0 when none
  int open = 0;           // 1 between a successful begin and commit/abort

  SectionSave() = default;
  SectionSave(const SectionSave&) = delete;
  SectionSave& operator=(const SectionSave&) = delete;
  ~SectionSave();
};

// Creates the empty temporary beside path: 1, or 0 with save.error.
int BeginSectionSave(SectionSave& save, const char* path);
// Syncs the temporary and renames it over the target: 1, or 0 with
// save.error after removing the temporary.
int CommitSectionSave(SectionSave& save);
// Removes the temporary; safe to call twice or after a commit.
void AbortSectionSave(SectionSave& save);
