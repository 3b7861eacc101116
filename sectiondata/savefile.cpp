/*
 * Makes replacing a file all or nothing around a writer that takes a path. Begin creates a
 * temporary, the caller writes to save.temporary, and commit syncs it and renames it. The open
 * flag ties the steps together: abort acts only while it is set, so the destructor cleans up after
 * an early return.
 */
#include "sectiondata/savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncPath(const char* path, int flags) {
  const int fd = ::open(path, flags);
  if (fd < 0) return errno;
  const int result = fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

}  // namespace

SectionSave::~SectionSave() { AbortSectionSave(*this); }

int BeginSectionSave(SectionSave& save, const char* path) {
  save.target = path;
  save.error = 0;
  std::string name = save.target;
  const size_t slash = name.rfind('/');
  // "out/a.nc" becomes "out/.a.nc.XXXXXX"; the same folder keeps the rename within one file
  // system.
  name.insert(slash == std::string::npos ? 0 : slash + 1, ".");
  name += ".XXXXXX";
  std::string temp = name;
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    save.error = errno;
    return 0;
  }
  // The replaced file keeps its permissions; a new one gets the usual ones.
  struct stat old {};
  mode_t mode;
  if (stat(path, &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  ::close(fd);
  save.temporary = temp;
  save.open = 1;
  return 1;
}

int CommitSectionSave(SectionSave& save) {
  if (!save.open) return 0;
  int error = SyncPath(save.temporary.c_str(), O_RDONLY);
  if (!error && std::rename(save.temporary.c_str(), save.target.c_str()) != 0) error = errno;
  if (error) {
    save.error = error;
    AbortSectionSave(save);
    return 0;
  }
  save.open = 0;
  // The new folder entry is sure to survive a crash only after this sync.
  SyncPath(FolderOf(save.target).c_str(), O_RDONLY | O_DIRECTORY);
  return 1;
}

void AbortSectionSave(SectionSave& save) {
  if (!save.open) return;
  unlink(save.temporary.c_str());
  save.open = 0;
}
