// Scratch files for the file-format tests: a private folder per test
// binary, and whole-file reads and writes.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "files/textfile.h"
#include "tests/support/recorder.h"

namespace testfiles {

inline std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("tarnek-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

inline std::string PathOf(const std::string& name) { return (Folder() / name).string(); }

inline std::string Write(const std::string& name, const std::string& content) {
  std::string path = PathOf(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

inline std::string Read(const std::string& path) { return ReadWholeFile(path); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The two failures of a writer of text files (files/textfile.h), each shown
// in one "WARNING" box: in a folder that does not exist "Could not open
// file", nothing written; on a full device "Could not write file\n/dev/full
// \n<reason>", the device left a device. The second is skipped without
// /dev/full.
inline void ExpectTextWriteFailures(const std::function<int(const char*)>& write, const std::string& name) {
  MessageBoxRecorder boxes;
  const std::string noFolder = PathOf("no-folder/" + name);
  EXPECT_EQ(write(noFolder.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Could not open file");
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_FALSE(Exists(noFolder));

  if (!Exists("/dev/full")) GTEST_SKIP() << "/dev/full is absent";
  boxes.clear();
  EXPECT_EQ(write("/dev/full"), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes.boxes()[0].text.rfind("Could not write file\n/dev/full\n", 0), 0u) << boxes.boxes()[0].text;
  EXPECT_TRUE(Exists("/dev/full"));
}

// Removes the folder when the binary ends.
struct FolderCleanup {
  FolderCleanup() { Folder(); }  // the folder's name outlives this object
  ~FolderCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }
};

}  // namespace testfiles
