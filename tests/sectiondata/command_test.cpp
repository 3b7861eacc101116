// The "Export Section Data..." command: the refusal without a finished run,
// the save dialog it asks for, the writer chosen by extension or by type, and
// the name remembered for the next export.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/filenames.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "sectiondata/sectiondata.h"
#include "tests/support/recorder.h"

namespace {

namespace fs = std::filesystem;

std::string Head(const fs::path& path, size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string s(bytes, '\0');
  in.read(s.data(), static_cast<std::streamsize>(bytes));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

TEST(ExportSectionDataCommand, RefusedBeforeARun) {
  SetStartupModelDefaults();
  ASSERT_EQ(PrepareRun(), 1);
  MessageBoxRecorder boxes;
  FileDialogScript dialog;
  ExportSectionData(nullptr);
  EXPECT_EQ(dialog.calls(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "No simulation done.\nNothing to write.");
  EXPECT_EQ(boxes.boxes()[0].caption, "IMEX");  // as every other export
}

TEST(ExportSectionDataCommand, DialogTypesAndRememberedName) {
  SetStartupModelDefaults();
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  const fs::path dir = fs::temp_directory_path() / ("tarnek-sectiondata-command-" + std::to_string(getpid()));
  fs::create_directories(dir);
  MessageBoxRecorder boxes;
  FileDialogScript dialog;

  // A name without extension takes the chosen type's: the VTK file.
  dialog.choose((dir / "first").string(), 2);
  ExportSectionData(nullptr);
  EXPECT_EQ(dialog.lastTitle(), "Export Section Data");
  EXPECT_EQ(dialog.lastFilters(),
            (std::vector<std::string>{"NetCDF (*.nc)|*.nc", "VTK unstructured grid (*.vtu)|*.vtu"}));
  EXPECT_EQ(dialog.lastSave(), 1);
  EXPECT_EQ(dialog.lastOverwritePrompt(), 1);
  EXPECT_EQ(dialog.lastProposedName(), "section.nc");
  EXPECT_EQ(Head(dir / "first.vtu", 8), "<VTKFile");

  // The next export proposes that name and type; an .nc name is NetCDF
  // whatever type is selected.
  dialog.choose((dir / "second.nc").string(), 2);
  ExportSectionData(nullptr);
  EXPECT_EQ(dialog.lastProposedName(), (dir / "first.vtu").string());
  EXPECT_EQ(dialog.lastFilterIndex(), 2);
  EXPECT_EQ(Head(dir / "second.nc", 4), "\x89HDF");
  EXPECT_STREQ(gSectionDataFileName, (dir / "second.nc").c_str());

  // Cancel writes nothing and says nothing.
  dialog.cancel();
  ExportSectionData(nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  fs::remove_all(dir);
}

}  // namespace
