// The atomic-save helper: replacement only after a whole write, the old file
// kept on every failure, no temporary left, modes, links and devices.
#include "files/atomicsave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fresh_folder.h"
#include "tests/support/scratchdisk.h"

namespace {

// Checks a save that writes to a temporary beside the target and puts it in place only at commit.
// Tests either go through Save, which begins, writes and commits in one call, or hold an
// AtomicSave open to look at the state in between. Afterwards they read the target back and count
// the temporaries left in the folder. An AtomicSave still open when its scope ends is aborted by
// its destructor, so several tests close an inner block before they check the folder.
class AtomicSaveTest : public FreshFolderTest {
 protected:
  // Saves text to path through a FILE*; the helper's result.
  static int Save(const std::string& path, const std::string& text, int* error = nullptr) {
    AtomicSave save;
    FILE* out = BeginAtomicSave(save, path.c_str(), "w");
    // A null stream or a failed write stops the chain before the commit, and the destructor then
    // drops the temporary. The error is copied out below because save dies with this call.
    int ok = out && std::fputs(text.c_str(), out) >= 0 && CommitAtomicSave(save);
    if (error) *error = save.error;
    return ok;
  }
};

TEST_F(AtomicSaveTest, CreatesAndReplacesOnlyOnCommit) {
  std::string path = at("a.txt");
  ASSERT_EQ(Save(path, "first\n"), 1);
  EXPECT_EQ(ReadWholeFile(path), "first\n");
  {
    AtomicSave save;
    FILE* out = BeginAtomicSave(save, path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("second\n", out);
    // Pushes the text out of the stdio buffer; without this the target would still read "first"
    // even if the stream wrote straight to it.
    std::fflush(out);
    EXPECT_EQ(ReadWholeFile(path), "first\n");  // not yet replaced
    EXPECT_EQ(CountTemporaries(dir_), 1);
    EXPECT_EQ(AtomicSavesOpen(), 1);
    ASSERT_EQ(CommitAtomicSave(save), 1);
  }
  EXPECT_EQ(ReadWholeFile(path), "second\n");
  EXPECT_EQ(CountTemporaries(dir_), 0);
  EXPECT_EQ(AtomicSavesOpen(), 0);
}

TEST_F(AtomicSaveTest, AbortAndEarlyReturnKeepTheOldFile) {
  std::string path = at("a.txt");
  ASSERT_EQ(WriteWholeFile(path, "old"), 1);
  {
    AtomicSave save;
    FILE* out = BeginAtomicSave(save, path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    AbortAtomicSave(save);
    AbortAtomicSave(save);  // twice is harmless
  }
  {
    AtomicSave save;  // neither committed nor aborted: the destructor aborts
    // This form gives no stream: the caller opens the temporary's name itself, as a picture
    // library would.
    ASSERT_EQ(BeginAtomicSavePath(save, path.c_str()), 1);
    ASSERT_EQ(WriteWholeFile(AtomicSaveWritePath(save), "new"), 1);
  }
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

TEST_F(AtomicSaveTest, PathWritersKeepTheExtension) {
  std::string path = at("section.final.png");
  AtomicSave save;
  ASSERT_EQ(BeginAtomicSavePath(save, path.c_str()), 1);
  std::string written = AtomicSaveWritePath(save);
  EXPECT_NE(written, path);
  // A rename works only within one file system, hence a temporary in the target's own folder.
  EXPECT_EQ(written.substr(0, dir_.size() + 1), dir_ + "/");  // same folder
  // 18 is the length of "-section.final.png". The whole file name stays at the end, so a writer
  // that picks its format by extension still sees .png.
  EXPECT_EQ(written.substr(written.size() - 18), "-section.final.png");
  ASSERT_EQ(WriteWholeFile(written, "png"), 1);
  ASSERT_EQ(CommitAtomicSave(save), 1);
  EXPECT_EQ(ReadWholeFile(path), "png");
}

TEST_F(AtomicSaveTest, KeepsPermissionsAndRefusesAReadOnlyFile) {
  std::string path = at("p.txt");
  ASSERT_EQ(WriteWholeFile(path, "old"), 1);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(Save(path, "new"), 1);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // 0640 differs from both 0644, the usual mode of a new file under umask 022, and mkstemp's 0600,
  // so a match means the old mode was carried over.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (geteuid() != 0) {  // root may write any file, as with an in-place write
    // Renaming over a file needs write permission on the folder, not on the file, so the refusal
    // has to come from a check of the file's own mode.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    int error = 0;
    EXPECT_EQ(Save(path, "newer", &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(ReadWholeFile(path), "new");
  }
}

TEST_F(AtomicSaveTest, FollowsSymbolicLinks) {
  ASSERT_EQ(mkdir(at("real").c_str(), 0755), 0);
  std::string real = at("real/target.txt");
  ASSERT_EQ(WriteWholeFile(real, "old"), 1);
  ASSERT_EQ(symlink("real/target.txt", at("link.txt").c_str()), 0);
  // A chain of two: link2.txt names link.txt, which names real/target.txt. Both are relative, so
  // they resolve from the link's folder and not from the working directory.
  ASSERT_EQ(symlink("link.txt", at("link2.txt").c_str()), 0);
  ASSERT_EQ(Save(at("link2.txt"), "new"), 1);
  struct stat info;
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had replaced it.
  ASSERT_EQ(lstat(at("link2.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadWholeFile(real), "new");
  // A dangling link: the file it names is created.
  ASSERT_EQ(symlink("real/made.txt", at("dangling.txt").c_str()), 0);
  ASSERT_EQ(Save(at("dangling.txt"), "made"), 1);
  EXPECT_EQ(ReadWholeFile(at("real/made.txt")), "made");
  EXPECT_EQ(CountTemporaries(dir_ + "/real"), 0);
  ASSERT_EQ(symlink("loop.txt", at("loop.txt").c_str()), 0);
  int error = 0;
  EXPECT_EQ(Save(at("loop.txt"), "x", &error), 0);
  EXPECT_EQ(error, ELOOP);
}

TEST_F(AtomicSaveTest, DevicesAndPipesAreWrittenDirectly) {
  int error = 0;
  EXPECT_EQ(Save("/dev/null", "anything", &error), 1);
  // Opening /dev/full works and each write to it fails with ENOSPC, so the error arises only once
  // data leaves the stdio buffer.
  EXPECT_EQ(Save("/dev/full", "anything", &error), 0);
  EXPECT_EQ(error, ENOSPC);
  std::string fifo = at("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open with no writer yet. It must be open before Save, whose open
  // for writing would otherwise wait for a reader.
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Save(fifo, "through the pipe"), 1);
  char buffer[64] = {};
  // 16 is the length of the text; the zeroed buffer supplies the end of string for the comparison
  // below.
  EXPECT_EQ(read(fd, buffer, sizeof buffer), 16);
  close(fd);
  EXPECT_STREQ(buffer, "through the pipe");
}

TEST_F(AtomicSaveTest, FailuresSayWhy) {
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {at("missing/a.txt"), ENOENT},
      {dir_, EISDIR},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_EQ(Save(c.path, "x", &error), 0) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

TEST_F(AtomicSaveTest, FullAndReadOnlyDisksKeepTheOldFile) {
  ScratchDisk disk(64 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  std::string path = disk.file("a.txt");
  ASSERT_EQ(WriteWholeFile(path, "old"), 1);
  ASSERT_EQ(disk.Fill(), 1);
  int error = 0;
  // 100000 bytes exceed the whole 65536-byte disk, so the save could not fit even without the
  // filler.
  EXPECT_EQ(Save(path, std::string(100000, 'x'), &error), 0);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(CountTemporaries(disk.path()), 0);
  // With the filler gone there is room again, so the next failure can only come from the read-only
  // mount.
  ASSERT_EQ(unlink(disk.file("filler").c_str()), 0);
  ASSERT_EQ(disk.MakeReadOnly(), 1);
  EXPECT_EQ(Save(path, "new", &error), 0);
  EXPECT_EQ(error, EROFS);
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST_F(AtomicSaveTest, SeveralFilesAreReplacedTogetherOrNotAtAll) {
  std::string a = at("deck.DATA"), b = at("deck.INC");
  ASSERT_EQ(WriteWholeFile(a, "old a"), 1);
  ASSERT_EQ(WriteWholeFile(b, "old b"), 1);
  // The first round breaks the second stream: its save must fail, and so
  // the group, leaving both files old. The second round replaces both.
  for (const bool broken : {true, false}) {
    {
      AtomicSave sa, sb;
      FILE* fa = BeginAtomicSave(sa, a.c_str(), "w");
      FILE* fb = BeginAtomicSave(sb, b.c_str(), "w");
      ASSERT_TRUE(fa && fb);
      std::fputs("new a", fa);
      std::fputs("new b", fb);
      if (broken) {
        std::fclose(fb);
        // Cleared so that the helper does not use or close the stream a second time.
        sb.file = nullptr;
        ASSERT_EQ(unlink(sb.temporary.c_str()), 0);
      }
      AtomicSave* both[] = {&sa, &sb};
      int failed = -1;
      // The failed index counts from 0 in both, so 1 means sb. sa is complete by itself and must
      // still not be put in place. The second round passes null for the index, so failed keeps its
      // -1.
      EXPECT_EQ(CommitAtomicSaves(both, 2, broken ? &failed : nullptr), broken ? 0 : 1);
      EXPECT_EQ(failed, broken ? 1 : -1);
    }
    EXPECT_EQ(ReadWholeFile(a), broken ? "old a" : "new a");
    EXPECT_EQ(ReadWholeFile(b), broken ? "old b" : "new b");
    EXPECT_EQ(CountTemporaries(dir_), 0);
  }
}

TEST_F(AtomicSaveTest, ASignalHandlerRemovesOpenTemporaries) {
  std::string path = at("big.csv");
  ASSERT_EQ(WriteWholeFile(path, "old"), 1);
  // The signal is raised in a child so that the test program survives it. The child leaves only
  // through _exit, which runs no destructors or exit handlers, so the temporary can be removed by
  // the signal handler alone.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, [](int) {
      RemoveAtomicSaveTemporaries();
      // 143 is 128 + 15, the shell's status for SIGTERM. The other codes tell the failures apart:
      // 1 when the save did not begin, 2 when raise returned.
      _exit(143);
    });
    AtomicSave save;
    FILE* out = BeginAtomicSave(save, path.c_str(), "w");
    if (!out) _exit(1);
    std::fputs("partial", out);
    std::fflush(out);
    raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

}  // namespace
