// Every writer meets the same failures: a full disk, a missing folder, a
// read-only folder, a folder where the file should be, and a full device.
// Each fails with its own box naming the reason, leaves the old file byte
// for byte and leaves no temporary behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "batch/batch.h"
#include "export/eclipse.h"
#include "export/imex.h"
#include "export/picturefiles.h"
#include "files/atomicsave.h"
#include "model/parameters.h"
#include "params/paramfile.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdisk.h"
#include "wells/wells.h"
#include "tests/support/scratchdir.h"

namespace {

const char kOld[] = "the user's old file\n";

struct Writer {
  const char* name;
  const char* file;                        // the file name written
  std::function<int(const char*)> write;   // 1 written, 0 after a box
  const char* openText;                    // its box when the file cannot be made
  const char* writeText;                   // its box when the writing fails
};

int WritePicture(const char* path) {
  BatchOptions options;
  options.pictureFile = path;
  options.width = 400;
  options.height = 300;
  return WriteBatchPicture(options);
}

const Writer kWriters[] = {
    {"parameter file", "run.tpf",
     [](const char* path) {
       EditParamsFromModel();
       return WriteParameterFile(path);
     },
     "Could not open file", "Could not write file\n"},
    {"well file", "wells.twf", WriteWellFile, "Could not open file", "Could not write file\n"},
    {"cells table", "cells.csv", WriteCellsTable, "Could not open file", "Could not write file\n"},
    {"IMEX deck", "deck.dat", WriteImexDeck, "Could not open file", "Could not write file\n"},
    {"OPM Flow deck", "deck.DATA", WriteEclipseDeck, "Could not write the OPM Flow deck\n",
     "Could not write the OPM Flow deck\n"},
    {"BMP picture", "section.bmp", WritePicture, "OpenFile() failed!",
     "Could not write the picture file "},
    {"TIFF picture", "section.tif", WritePicture, "Failed to open ", "Error Writing to TIFF File"},
    {"EMF picture", "section.emf", WritePicture, "Could not write the picture file ",
     "Could not write the picture file "},
    {"SVG picture", "section.svg", WritePicture, "Could not write the picture file ",
     "Could not write the picture file "},
    {"PNG picture", "section.png", WritePicture, "Cannot write picture file ",
     "Cannot write picture file "},
    {"PNG picture of the window", "window.png", WritePngFile, "Could not write the picture file ",
     "Could not write the picture file "},
};

int StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Everything the boxes of one failure said, details included.
std::string AllSaid(const MessageBoxRecorder& boxes) {
  std::string text;
  for (const RecordedBox& box : boxes.boxes()) text += box.text + "\n" + box.detail + "\n";
  return text;
}

class WriterFailures : public ::testing::TestWithParam<Writer> {
 protected:
  static void SetUpTestSuite() {
    // A short run of the batch tool leaves a finished model and the picture.
    BatchOptions options;
    options.quiet = 1;
    ASSERT_EQ(RunBatch(options), 0);
    const std::string warm = ScratchPath("tarnek-writers-warm.png");
    ASSERT_EQ(WritePicture(warm.c_str()), 1);  // makes gPicture for the window's PNG
    std::remove(warm.c_str());
  }
  void SetUp() override {
    char folder[] = "/tmp/tarnek-writers-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf " + dir_).c_str()), 0); }

  // Runs the writer on path and checks the failure: result 0, at least one
  // box, and everything said names the reason.
  void ExpectFailure(const std::string& path, const char* reason) {
    MessageBoxRecorder boxes;
    EXPECT_EQ(GetParam().write(path.c_str()), 0);
    ASSERT_FALSE(boxes.boxes().empty());
    const std::string& first = boxes.boxes()[0].text;
    EXPECT_TRUE(StartsWith(first, GetParam().openText) || StartsWith(first, GetParam().writeText))
        << first;
    const std::string said = AllSaid(boxes);
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(AtomicSavesOpen(), 0);
  }

  std::string dir_;
};

TEST_P(WriterFailures, TheWriterWorksAndReplacesTheOldFile) {
  const std::string path = dir_ + "/" + GetParam().file;
  ASSERT_EQ(WriteWholeFile(path, kOld), 1);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  MessageBoxRecorder boxes;
  ASSERT_EQ(GetParam().write(path.c_str()), 1) << AllSaid(boxes);
  EXPECT_NE(ReadWholeFile(path), kOld);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file keeps its mode
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

TEST_P(WriterFailures, AFullDiskKeepsTheOldFile) {
  ScratchDisk disk(512 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string path = disk.file(GetParam().file);
  ASSERT_EQ(WriteWholeFile(path, kOld), 1);
  ASSERT_EQ(disk.Fill(), 1);
  ExpectFailure(path, "No space left on device");
  EXPECT_EQ(ReadWholeFile(path), kOld);
  EXPECT_EQ(CountTemporaries(disk.path()), 0);
}

TEST_P(WriterFailures, AMissingFolderIsNamed) {
  const std::string path = dir_ + "/missing/" + GetParam().file;
  ExpectFailure(path, "No such file or directory");
  EXPECT_EQ(access((dir_ + "/missing").c_str(), F_OK), -1);
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

TEST_P(WriterFailures, AReadOnlyFolderKeepsTheOldFile) {
  ScratchDisk disk(256 * 1024);
  std::string folder = dir_;
  const char* reason = "Permission denied";
  if (disk.ok()) {  // root writes anywhere but on a read-only mount
    folder = disk.path();
    reason = "Read-only file system";
  } else if (geteuid() == 0) {
    GTEST_SKIP() << disk.why();
  }
  const std::string path = folder + "/" + GetParam().file;
  ASSERT_EQ(WriteWholeFile(path, kOld), 1);
  if (disk.ok()) ASSERT_EQ(disk.MakeReadOnly(), 1);
  else ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ExpectFailure(path, reason);
  EXPECT_EQ(ReadWholeFile(path), kOld);
  EXPECT_EQ(CountTemporaries(folder), 0);
  if (!disk.ok()) chmod(folder.c_str(), 0755);
}

TEST_P(WriterFailures, AFolderInThePlaceOfTheFileStaysAFolder) {
  const std::string path = dir_ + "/" + GetParam().file;
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  ExpectFailure(path, "Is a directory");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

TEST_P(WriterFailures, AFullDeviceIsWrittenInPlaceAndReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not writable here";
  // The device is written through a link with the writer's file name, so
  // that writers that go by the extension see theirs.
  const std::string path = dir_ + "/" + GetParam().file;
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  MessageBoxRecorder boxes;
  EXPECT_EQ(GetParam().write(path.c_str()), 0);
  EXPECT_FALSE(boxes.boxes().empty());
  struct stat info;
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));  // a device stays a device
  EXPECT_EQ(CountTemporaries(dir_), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterFailures, ::testing::ValuesIn(kWriters),
                         [](const auto& p) {
                           std::string name;
                           for (const char* c = p.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
