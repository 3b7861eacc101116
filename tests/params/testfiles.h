// Scratch files for the file-format tests: a private folder per test
// binary, and whole-file reads and writes.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Removes the folder when the binary ends.
struct FolderCleanup {
  FolderCleanup() { Folder(); }  // the folder's name outlives this object
  ~FolderCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }
};

}  // namespace testfiles
