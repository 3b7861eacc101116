// A section-data write that fails (full disk, missing folder, read-only
// folder) shows one box naming the file and the reason, leaves the file that
// was at the name byte for byte as it was, and leaves no temporary behind.
// Full disks and read-only folders are small tmpfs mounts when the test runs
// as root (as CI does); otherwise the read-only case uses the folder's mode
// and the full disk is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/textfile.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "sectiondata/sectiondata.h"
#include "tests/support/recorder.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldContents = "the file the user had before\n";

fs::path ScratchRoot() { return fs::temp_directory_path() / ("tarnek-sectiondata-" + std::to_string(getpid())); }

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path.string());
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.push_back(entry.path().filename().string());
  return names;
}

struct Writer {
  const char* name;
  int (*write)(const char*);
  const char* file;
  const char* what;  // in the box
};

const Writer kWriters[] = {
    {"netcdf", WriteSectionNetcdf, "section.nc", "Could not write the NetCDF file"},
    {"vtk", WriteSectionVtk, "section.vtu", "Could not write the VTK file"},
};

class SectionWriteFailure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetStartupModelDefaults();
    SetRunHooks(RunHooks{});
    SetPropertyPass(ComputeColumnsProperties);
    ASSERT_EQ(PrepareRun(), 1);
    SimulateRun();
    ASSERT_EQ(gSimDone.load(), 1);
  }
  void SetUp() override {
    dir_ = ScratchRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (const fs::path& m : mounts_) umount(m.c_str());
    std::error_code error;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(ScratchRoot(), error);
  }

  // A tmpfs of size bytes at dir_/name, or "" when this process may not mount.
  fs::path Mount(const std::string& name, const char* size) {
    const fs::path point = dir_ / name;
    fs::create_directories(point);
    if (geteuid() != 0 || mount("tmpfs", point.c_str(), "tmpfs", 0, size) != 0) return "";
    mounts_.push_back(point);
    return point;
  }

  // Every writer into folder (whose file `old`, when there, is kept), one box.
  void ExpectFailureKeepsOldFile(const fs::path& folder, int hasOldFile, const char* reason) {
    for (const Writer& w : kWriters) {
      SCOPED_TRACE(w.name);
      const fs::path target = folder / w.file;
      const std::vector<std::string> before = Entries(folder);
      MessageBoxRecorder boxes;
      EXPECT_EQ(w.write(target.c_str()), 0);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      const RecordedBox& box = boxes.boxes()[0];
      EXPECT_EQ(box.caption, "WARNING");
      EXPECT_NE(box.text.find(w.what), std::string::npos) << box.text;
      EXPECT_NE(box.text.find(target.string()), std::string::npos) << box.text;
      EXPECT_NE(box.text.find(reason), std::string::npos) << box.text;
      if (hasOldFile) {
        EXPECT_EQ(ReadFile(target), kOldContents);
      }
      EXPECT_EQ(Entries(folder), before) << "a temporary was left behind";
    }
  }

  void PlaceOldFiles(const fs::path& folder) {
    for (const Writer& w : kWriters) std::ofstream(folder / w.file) << kOldContents;
  }

  fs::path dir_;
  std::vector<fs::path> mounts_;
};

TEST_F(SectionWriteFailure, FullDisk) {
  const fs::path disk = Mount("disk", "size=64k");
  if (disk.empty()) GTEST_SKIP() << "no tmpfs without root";
  PlaceOldFiles(disk);
  ExpectFailureKeepsOldFile(disk, 1, std::strerror(ENOSPC));
}

TEST_F(SectionWriteFailure, MissingFolder) {
  ExpectFailureKeepsOldFile(dir_ / "no such folder", 0, std::strerror(ENOENT));
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(SectionWriteFailure, ReadOnlyFolder) {
  fs::path folder = Mount("readonly", "size=1m");
  const char* reason = std::strerror(EROFS);
  if (folder.empty()) {
    folder = dir_ / "readonly";
    PlaceOldFiles(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    reason = std::strerror(EACCES);
  } else {
    PlaceOldFiles(folder);
    ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
  }
  ExpectFailureKeepsOldFile(folder, 1, reason);
}

// The writes that succeed replace the old file whole, keep its permissions
// and leave nothing else in the folder.
TEST_F(SectionWriteFailure, SuccessReplacesTheOldFile) {
  PlaceOldFiles(dir_);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path target = dir_ / w.file;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    MessageBoxRecorder boxes;
    EXPECT_EQ(w.write(target.c_str()), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_GT(fs::file_size(target), 100000u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  std::vector<std::string> names = Entries(dir_);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"section.nc", "section.vtu"}));
}

// Without a finished run there is nothing to write, and nothing is touched.
TEST_F(SectionWriteFailure, NoRunNothingWritten) {
  PlaceOldFiles(dir_);
  ASSERT_EQ(PrepareRun(), 1);  // clears the finished run
  for (const Writer& w : kWriters) {
    MessageBoxRecorder boxes;
    EXPECT_EQ(w.write((dir_ / w.file).c_str()), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "No simulation done.\nNothing to write.");
    EXPECT_EQ(ReadFile(dir_ / w.file), kOldContents);
  }
  SimulateRun();
}

}  // namespace
