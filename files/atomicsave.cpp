#include "files/atomicsave.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The registry of open temporaries. A slot is claimed (1), filled with the
// temporary's name and published (2) before the file is created, so a
// signal handler that unlinks every published name misses none.
constexpr int kSlots = 64;
constexpr int kFileNameMax = 255;
struct Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
Slot gSlots[kSlots];
std::atomic<unsigned> gCounter{0};
std::atomic<int> gInterrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal path needs lock-free atomics");

int ClaimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].state.store(2);
    return i;
  }
  return -1;  // more saves at once than slots: still atomic, only not signal-safe
}

void ReleaseSlot(int& slot) {
  if (slot >= 0) gSlots[slot].state.store(0);
  slot = -1;
}

// "dir/" of a path ("" for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names, following symbolic links (also dangling ones, whose
// target the save then creates). 0 with ELOOP on a loop.
int ResolveTarget(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 1;
    char link[PATH_MAX];
    ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
    if (n < 0) return 1;
    std::string next(link, static_cast<size_t>(n));
    target = next[0] == '/' ? next : FolderOf(target) + next;
  }
  errno = ELOOP;
  return 0;
}

// A fresh name beside the target: ".tarnek-<unique>-<name>", hidden, and
// ending as the target does so that writers that pick the format by the
// extension still do.
std::string TemporaryName(const std::string& target) {
  std::string folder = FolderOf(target);
  std::string base = target.substr(folder.size());
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char unique[48];
  std::snprintf(unique, sizeof unique, ".tarnek-%x%x%04x-", static_cast<unsigned>(getpid()),
                static_cast<unsigned>(ticks) & 0xffffu, gCounter.fetch_add(1) & 0xffffu);
  size_t room = kFileNameMax - std::strlen(unique);
  if (base.size() > room) base = base.substr(base.size() - room);
  return folder + unique + base;
}

// Creates the empty temporary, registered. 0 with save.error.
int CreateTemporary(AtomicSave& save, int* fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    save.temporary = TemporaryName(save.target);
    save.slot = ClaimSlot(save.temporary);
    *fd = ::open(save.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (*fd >= 0) return 1;
    save.error = errno;
    ReleaseSlot(save.slot);
    if (save.error != EEXIST) break;
  }
  save.temporary.clear();
  return 0;
}

// Checks the target and prepares the save; *fd is the created temporary,
// or -1 for a direct write. 0 with save.error.
int Prepare(AtomicSave& save, const char* path, int* fd) {
  AbortAtomicSave(save);
  save.target.clear();
  save.temporary.clear();
  save.direct = save.error = save.keepMode = 0;
  save.mode = save.owner = save.group = 0;
  *fd = -1;
  if (gInterrupted.load()) {
    save.error = EINTR;
    return 0;
  }
  if (!path || !*path) {
    save.error = ENOENT;
    return 0;
  }
  if (!ResolveTarget(path, save.target)) {
    save.error = errno;
    return 0;
  }
  struct stat info;
  if (stat(save.target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      save.error = EISDIR;
      return 0;
    }
    if (!S_ISREG(info.st_mode)) {
      save.direct = 1;
      save.temporary = save.target;
      return 1;
    }
    // A file the user may not write stays protected, as an in-place write
    // would have found.
    if (access(save.target.c_str(), W_OK) != 0) {
      save.error = errno;
      return 0;
    }
    save.keepMode = 1;
    save.mode = info.st_mode & 07777;
    save.owner = info.st_uid;
    save.group = info.st_gid;
  }
  return CreateTemporary(save, fd);
}

void SyncFolderOf(const std::string& target) {
  std::string folder = FolderOf(target);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // the rename's durability; a failure here changes nothing
  ::close(fd);
}

// Closes the stream and syncs the temporary; keeps the target's mode.
int Finish(AtomicSave& save) {
  if (!save.open) {
    if (!save.error) save.error = EINVAL;
    return 0;
  }
  int failed = 0;
  if (save.file) {
    if (std::fflush(save.file) != 0 || std::ferror(save.file)) failed = 1;
    if (!failed && !save.direct && fsync(save.fd) != 0) {
      failed = 1;
      save.error = errno;
    }
    if (std::fclose(save.file) != 0) failed = 1;
    save.file = nullptr;
    if (failed && !save.error) save.error = EIO;
  } else if (!save.direct) {
    int fd = ::open(save.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
      failed = 1;
      save.error = errno;
    }
    if (fd >= 0) ::close(fd);
  }
  if (!failed && !save.direct && save.keepMode) {
    if (chown(save.temporary.c_str(), save.owner, save.group) != 0) {
      // Only root may give a file away; the group may still be kept.
      if (chown(save.temporary.c_str(), static_cast<uid_t>(-1), save.group) != 0) {}
    }
    if (chmod(save.temporary.c_str(), save.mode) != 0) {
      failed = 1;
      save.error = errno;
    }
  }
  return !failed;
}

// The stream's own functions, so that the errno of a failed write is kept
// in the save (a plain stream keeps only its error flag).
ssize_t StreamWrite(void* cookie, const char* data, size_t size) {
  auto* save = static_cast<AtomicSave*>(cookie);
  size_t done = 0;
  if (gInterrupted.load()) {
    if (!save->error) save->error = EINTR;
    return 0;
  }
  while (done < size) {
    ssize_t n = ::write(save->fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!save->error) save->error = n < 0 ? errno : EIO;
      return 0;  // the stream's error flag is set
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

int StreamClose(void* cookie) {
  auto* save = static_cast<AtomicSave*>(cookie);
  int result = save->fd >= 0 ? ::close(save->fd) : 0;
  if (result != 0 && !save->error) save->error = errno;
  save->fd = -1;
  return result;
}

FILE* OpenStream(AtomicSave& save, int fd) {
  save.fd = fd;
  cookie_io_functions_t functions{nullptr, StreamWrite, nullptr, StreamClose};
  FILE* file = fopencookie(&save, "w", functions);
  if (!file) {
    save.error = errno;
    ::close(fd);
    save.fd = -1;
  }
  return file;
}

int Rename(AtomicSave& save) {
  if (gInterrupted.load()) {
    save.error = EINTR;
    return 0;
  }
  if (save.direct) return 1;
  if (std::rename(save.temporary.c_str(), save.target.c_str()) != 0) {
    save.error = errno;
    return 0;
  }
  ReleaseSlot(save.slot);
  SyncFolderOf(save.target);
  return 1;
}

}  // namespace

AtomicSave::~AtomicSave() { AbortAtomicSave(*this); }

FILE* BeginAtomicSave(AtomicSave& save, const char* path, const char* mode) {
  (void)mode;  // text and binary are the same here
  int fd = -1;
  if (!Prepare(save, path, &fd)) return nullptr;
  if (save.direct) {
    fd = ::open(save.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      save.error = errno;
      return nullptr;
    }
  }
  save.open = 1;
  save.file = OpenStream(save, fd);
  if (!save.file) {
    int error = save.error;
    AbortAtomicSave(save);
    save.error = error;
    return nullptr;
  }
  return save.file;
}

int BeginAtomicSavePath(AtomicSave& save, const char* path) {
  int fd = -1;
  if (!Prepare(save, path, &fd)) return 0;
  if (fd >= 0) ::close(fd);
  save.open = 1;
  return 1;
}

const char* AtomicSaveWritePath(const AtomicSave& save) { return save.temporary.c_str(); }

int CommitAtomicSave(AtomicSave& save) {
  AtomicSave* one = &save;
  return CommitAtomicSaves(&one, 1, nullptr);
}

int CommitAtomicSaves(AtomicSave* const* saves, int count, int* failedIndex) {
  int failed = -1;
  for (int i = 0; i < count && failed < 0; ++i)
    if (!Finish(*saves[i])) failed = i;
  for (int i = 0; i < count && failed < 0; ++i)
    if (!Rename(*saves[i])) failed = i;
  for (int i = 0; i < count; ++i) {
    if (failed < 0) saves[i]->open = 0;
    else AbortAtomicSave(*saves[i]);
  }
  if (failedIndex) *failedIndex = failed;
  return failed < 0;
}

void AbortAtomicSave(AtomicSave& save) {
  if (save.file) {
    std::fclose(save.file);
    save.file = nullptr;
  }
  if (save.fd >= 0) ::close(save.fd);
  save.fd = -1;
  if (save.open && !save.direct && !save.temporary.empty()) unlink(save.temporary.c_str());
  ReleaseSlot(save.slot);
  save.open = 0;
}

void RemoveAtomicSaveTemporaries() {
  for (Slot& slot : gSlots)
    if (slot.state.load() == 2) unlink(slot.path);
}

void InterruptAtomicSaves() { gInterrupted.store(1); }
void ResumeAtomicSaves() { gInterrupted.store(0); }
int AtomicSavesInterrupted() { return gInterrupted.load(); }

int AtomicSavesOpen() {
  for (const Slot& slot : gSlots)
    if (slot.state.load() != 0) return 1;
  return 0;
}
