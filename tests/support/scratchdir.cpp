/*
 * Makes one temporary folder when a path is first asked for, builds names inside it, and deletes
 * the tree when static objects are destroyed at normal exit.
 */
#include "tests/support/scratchdir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnek-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(), std::strerror(errno));
      std::abort();
    }
    path = pattern + "/";
  }
  ~Folder() {
    std::error_code ignored;
    // This overload reports file errors in ignored instead of throwing from a destructor.
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  static const Folder folder;
  return folder.path;
}

std::string ScratchPath(const std::string& name) { return ScratchFolder() + name; }
