// Atomic saves: every file the program writes goes through here, so that a
// failed or interrupted save never destroys the file the user had.
//
// A save writes a temporary file in the target's own folder, flushes and
// syncs it, and renames it over the target only when the whole write
// succeeded; on any failure the temporary is removed and the target is left
// as it was. The replaced file keeps its permissions, a symbolic link is
// followed and the file it points to replaced, and a target that exists and
// is not a regular file (/dev/null, a pipe, a terminal) is written directly.
//
// With a FILE* (text or binary):
//
//   AtomicSave save;
//   FILE* out = BeginAtomicSave(save, path, "w");
//   if (!out) { report(path, strerror(save.error)); return 0; }
//   ... fprintf(out, ...) ...
//   if (!CommitAtomicSave(save)) { report(path, strerror(save.error)); return 0; }
//
// For a library that wants a path (libtiff, QImage, netCDF, VTK):
//
//   AtomicSave save;
//   if (!BeginAtomicSavePath(save, path)) { ... }
//   TIFF* tif = TIFFOpen(AtomicSaveWritePath(save), "w"); ... TIFFClose(tif);
//   if (!CommitAtomicSave(save)) { ... }     // or AbortAtomicSave(save)
//
// Several files that belong together (a deck and its include files) are
// replaced together by CommitAtomicSaves: none is renamed unless all were
// written. An AtomicSave that is neither committed nor aborted is aborted by
// its destructor, so an early return or an exception loses no file either.
// The helper shows no box: the writer reports the failure in its own words,
// with save.error (an errno value) as the reason.
#pragma once
#include <cstdio>
#include <string>

struct AtomicSave {
  std::string target;    // the file that is replaced (symbolic links followed)
  std::string temporary; // where the bytes go; equals target when direct
  FILE* file = nullptr;  // the open stream of BeginAtomicSave, else nullptr
  int fd = -1;           // its descriptor (fileno gives -1 on this stream)
  int direct = 0;        // 1: target is not a regular file, written in place
  int error = 0;         // errno of the first failure, 0 when none
  int slot = -1;         // entry in the registry of open temporaries
  int open = 0;          // 1 between a successful begin and commit/abort
  int keepMode = 0;      // 1: the target existed; its mode below is kept
  unsigned mode = 0;     // permission bits of the existing target
  unsigned owner = 0;    // its owner and group, kept where allowed
  unsigned group = 0;

  AtomicSave() = default;
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;
  ~AtomicSave();
};

// Begins a save to path and opens the stream to write ("w" or "wb": the
// same on this system). nullptr on failure (save.error tells why; nothing is
// left behind). The stream records the reason of the first failed write
// itself, so a writer may ignore fprintf's results and still learn at the
// commit that the disk was full.
FILE* BeginAtomicSave(AtomicSave& save, const char* path, const char* mode);

// Begins a save for a writer that opens the file itself by name: creates the
// empty temporary (keeping path's extension, so that format detection by
// suffix works) and returns 1, or 0 with save.error.
int BeginAtomicSavePath(AtomicSave& save, const char* path);

// The name the writer writes to.
const char* AtomicSaveWritePath(const AtomicSave& save);

// Finishes the save: closes the stream (if any), syncs the temporary to disk
// and renames it over the target. 1 on success; 0 with save.error after
// removing the temporary, the target then unchanged.
int CommitAtomicSave(AtomicSave& save);

// Commits several saves as one: each is finished and synced first, and the
// renames happen only when all succeeded. 1 on success; 0 after removing
// every temporary (the failed save's error in its own .error and returned
// through failedIndex when that is not nullptr).
int CommitAtomicSaves(AtomicSave* const* saves, int count, int* failedIndex);

// Gives up the save: closes the stream and removes the temporary. Safe to
// call twice or after a commit.
void AbortAtomicSave(AtomicSave& save);

// Removes every temporary still open, using only async-signal-safe calls;
// for a signal handler that is about to end the process.
void RemoveAtomicSaveTemporaries();

// Makes every save from now on fail (error EINTR) at its next write or at
// its commit, so that it removes its temporary and leaves the target alone:
// what a signal handler calls to abort the current write. Async-signal-safe.
void InterruptAtomicSaves();
// Ends that state again (tests).
void ResumeAtomicSaves();
int AtomicSavesInterrupted();

// 1 when a temporary of an unfinished save exists (for tests and reports).
int AtomicSavesOpen();
