/*
 * Gives a test a size-limited tmpfs, with helpers that bring it to a failing state and inspect or
 * prepare files. The constructor makes the folder, then mounts over it; failure at either step
 * leaves mounted_ 0 and the reason in why_.
 */
#include "tests/support/scratchdisk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

ScratchDisk::ScratchDisk(size_t bytes) {
  char folder[] = "/tmp/tarnek-disk-XXXXXX";
  if (!mkdtemp(folder)) {
    why_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  path_ = folder;
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (geteuid() != 0) {
    why_ = "a full or read-only disk needs a tmpfs mount, which needs root";
  } else if (mount("tmpfs", folder, "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  } else {
    mounted_ = 1;
  }
}

ScratchDisk::~ScratchDisk() {
  // MNT_DETACH unmounts even while a file is open; rmdir cannot remove a folder that is still a
  // mount point.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

// Call only when ok() is 1: this writes wherever path_ points, mounted or not.
int ScratchDisk::Fill() {
  int fd = open(file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  static const char block[4096] = {};
  size_t piece = sizeof block;
  // Each ENOSPC halves piece: 4096, 2048, down to 1, then 0 ends the loop.
  while (piece > 0) {
    if (write(fd, block, piece) < 0) {
      if (errno != ENOSPC) break;
      piece /= 2;  // the last blocks: down to single bytes
    }
  }
  close(fd);
  return 1;
}

int ScratchDisk::MakeReadOnly() {
  if (!mounted_) return 0;
  if (mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0) return 1;
  std::fprintf(stderr, "remount %s read-only: %s\n", path_.c_str(), std::strerror(errno));
  return 0;
}

int CountTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (std::strncmp(entry->d_name, ".tarnek-", 8) == 0) ++count;
  closedir(dir);
  return count;
}

int WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  int ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes buffered text, so its result counts too; it comes first so that the file closes
  // even after a short write.
  return std::fclose(file) == 0 && ok;
}
