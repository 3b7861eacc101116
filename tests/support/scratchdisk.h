// Test support: a small tmpfs of the test's own, for saves that meet a full
// disk or a read-only folder. Mounting needs root (CI runs as root); when it
// is not possible, ok() is 0 and why() says so for GTEST_SKIP.
#pragma once
#include <cstddef>
#include <string>

#include "files/textfile.h"

class ScratchDisk {
 public:
  explicit ScratchDisk(size_t bytes = 256 * 1024);
  ~ScratchDisk();
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  int ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }  // the mount point
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Fills the disk to the last byte with a filler file.
  int Fill();
  // Remounts the disk read-only.
  int MakeReadOnly();

 private:
  std::string path_;
  std::string why_;
  int mounted_ = 0;
};

// Files in folder whose name starts with ".tarnek-": temporaries left behind.
int CountTemporaries(const std::string& folder);
// ReadWholeFile (files/textfile.h) reads a file back.
// Writes text to path (the "old file" of a failure case); 1 on success.
int WriteWholeFile(const std::string& path, const std::string& text);
