// The Export Wells and Import Wells commands with scripted file dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/filenames.h"
#include "model/runcontrol.h"
#include "tests/params/testfiles.h"
#include "tests/wells/wellfixture.h"

namespace {

using WellCommandTest = WellModelTest;

// Runs ExportWells and ImportWells with a scripted file dialog, so the answer to the dialog is
// fixed and the arguments passed to it can be checked. Outcomes are read from three places: the
// shared gFileName, the recorded message boxes, and the files or imported wells left behind.
// Export has guards for the run state and the model arrays that must act before the dialog, hence
// the checks that the dialog was called zero times.
TEST_F(WellCommandTest, ExportAsksWithTheWellFileDialogAndCancelWritesNothing) {
  Prepare(3);
  std::strcpy(gFileName, "previous.tpf");
  FileDialogScript dialog;
  dialog.cancel();
  ExportWells(nullptr);
  EXPECT_EQ(dialog.calls(), 1);
  EXPECT_EQ(dialog.lastTitle(), "Export Wells");
  EXPECT_EQ(dialog.lastFilters(), std::vector<std::string>{"Tarnek Well File (*.twf)|*.twf"});
  EXPECT_EQ(dialog.lastSave(), 1);
  EXPECT_EQ(dialog.lastOverwritePrompt(), 1);
  EXPECT_EQ(dialog.lastProposedName(), "previous.tpf");  // the name shared with parameter files
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_STREQ(gFileName, "previous.tpf");
}

TEST_F(WellCommandTest, ExportWritesTheChosenFile) {
  Prepare(3);
  std::string path = testfiles::PathOf("chosen.twf");
  FileDialogScript dialog;
  dialog.choose(path);
  ExportWells(nullptr);
  EXPECT_STREQ(gFileName, path.c_str());
  // rfind with position 0 matches only at the very start, so this checks the first line alone; 100
  // is the nx that Prepare sets by default.
  EXPECT_EQ(testfiles::Read(path).rfind("nx: \t\t\t\t 100\n", 0), 0u);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WellCommandTest, ADialogFailureShowsItsCode) {
  Prepare(3);
  FileDialogScript dialog;
  // Both commands pass the prefix "Error #", to which the code is appended, and both return before
  // touching a file.
  dialog.cancel(12290);
  ExportWells(nullptr);
  EXPECT_EQ(ImportWells(nullptr), 0);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  for (const auto& box : boxes.boxes()) {
    EXPECT_EQ(box.text, "Error #12290");
    EXPECT_EQ(box.caption, "WARNING");
    EXPECT_EQ(box.flags, MbOk | MbIconError);
  }
}

TEST_F(WellCommandTest, ExportIsRefusedWhileARunIsOn) {
  Prepare(3);
  FileDialogScript dialog;
  // A name is ready to be chosen, so an export that got past the guard would leave a file for the
  // last check to find.
  dialog.choose(testfiles::PathOf("during-run.twf"));
  for (RunState state : {RunRunning, RunPaused}) {
    boxes.clear();
    gRunState = state;
    ExportWells(nullptr);
    EXPECT_EQ(dialog.calls(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  }
  // The run state is a global that the fixture's TearDown does not reset; left at RunPaused it
  // would make later exports refuse.
  gRunState = RunIdle;
  EXPECT_FALSE(testfiles::Exists(testfiles::PathOf("during-run.twf")));
}

TEST_F(WellCommandTest, ExportWithoutModelArraysSaysSoBeforeTheDialog) {
  Prepare(3);
  FreeModelArrays();  // as after a refused preparation
  // ExportWells looks at this flag and not at the array pointers, so clearing it is what brings on
  // the refusal.
  gArraysAllocated = 0;
  std::string path = testfiles::PathOf("no-model.twf");
  FileDialogScript dialog;
  dialog.choose(path);
  ExportWells(nullptr);
  EXPECT_EQ(dialog.calls(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_NE(boxes.boxes()[0].text.find("no model"), std::string::npos);
  EXPECT_FALSE(testfiles::Exists(path));
}

TEST_F(WellCommandTest, ImportCancelChangesNothing) {
  // Nonzero marks, because SetUp has zeroed the records and an import that wiped them would
  // otherwise go unnoticed.
  gImportedWells[0].node = 7;
  gImportedWells[0].count = 2;
  FileDialogScript dialog;
  dialog.cancel();
  EXPECT_EQ(ImportWells(nullptr), 0);
  EXPECT_EQ(dialog.lastTitle(), "Import Wells");
  EXPECT_EQ(dialog.lastFilters(), (std::vector<std::string>{"Tarnek Well File (*.twf)|*.twf",
                                                            "All files (*.*)|*.*"}));
  EXPECT_EQ(dialog.lastSave(), 0);
  EXPECT_EQ(dialog.lastFilterIndex(), 1);
  EXPECT_EQ(gImportedWells[0].node, 7);
  EXPECT_EQ(gImportedWells[0].count, 2);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WellCommandTest, ImportOfAChosenNameReturnsOneEvenWhenTheFileCannotBeRead) {
  FileDialogScript dialog;
  dialog.choose(testfiles::PathOf("absent.twf"));
  // The result tells only that a name was chosen; ImportWells drops what ReadWellFile returns.
  EXPECT_EQ(ImportWells(nullptr), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Could not open file");

  Prepare(3);
  std::string path = testfiles::PathOf("import.twf");
  ASSERT_EQ(WriteWellFile(path.c_str()), 1);
  dialog.choose(path);
  EXPECT_EQ(ImportWells(nullptr), 1);
  EXPECT_EQ(gImportedWells[2].node, 63);
  EXPECT_EQ(gImportedWells[2].count, 1);
}

}  // namespace
