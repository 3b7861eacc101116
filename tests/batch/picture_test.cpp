// The batch tool's --picture FILE.png: the file read back by ImageMagick,
// independent of the code that wrote it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/batch.h"
#include "tests/display/section_fixture.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdir.h"

namespace {

// Returns what the command prints on stdout. Its exit status is dropped, and a pipe that cannot be
// opened gives an empty string, so a failing tool shows up as a mismatch in the caller's
// comparison.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

// The name goes into the shell command unquoted, so it has to be a plain word.
bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(BatchPicture, PngOfTheFinishedSection) {
  if (!HaveTool("identify") || !HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  PrepareSection(20, 5, 1000, 700);
  DepositUniform(2.0, FaciesLagoon, 32.0);
  gMedian[2][7] = 316.0;
  BatchOptions options;
  const std::string path = ScratchPath("tarnek_batch_picture.png");
  // A picture left by an earlier run must not be mistaken for the one written below.
  std::remove(path.c_str());
  options.pictureFile = path.c_str();
  options.width = 800;
  options.height = 600;
  options.property = "facies";
  options.layout = "normal";
  options.grid = "columns";
  ASSERT_EQ(WriteBatchPicture(options), 1);
  // The names given as text in the options must have reached the shared view, which the coordinate
  // functions below also depend on; they are therefore called only after the picture is written.
  EXPECT_EQ(gView.property, DisplayProperty::Facies);
  EXPECT_EQ(gView.gridDisplay, GridDisplay::Columns);
  // The view of ResetView: nodes 0 .. 20, 5 m down to -5 m.
  EXPECT_EQ(gView.firstNode, 0);
  EXPECT_EQ(gView.lastNode, 20);
  EXPECT_EQ(gView.elevTop, 5);
  EXPECT_EQ(gView.elevBottom, -5);
  EXPECT_EQ(Capture("identify -format '%w %h %m' " + path), "800 600 PNG");
  // 1 m above the base at node 2, in the first layer: lagoon green.
  const int x = NodeToX(2), y = ElevationToY(gStratFrame[0][2] + 1.0);
  // ImageMagick gives channels as 0 to 1, so each is scaled by 255, and the three are joined as
  // "r,g,b" for one comparison.
  const std::string pixel =
      Capture("convert " + path + " -format '%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
          "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.g)],%[fx:int(255*p{" +
          std::to_string(x) + "," + std::to_string(y) + "}.b)]' info:");
  EXPECT_EQ(pixel, "0,146,100");
  // Pixels count from 0, so 799,599 is the bottom right corner of the 800 by 600 picture.
  EXPECT_EQ(Capture("convert " + path + " -format '%[fx:int(255*p{799,599}.r)]' info:"), "255");

  options.layout = "wheeler";
  options.pictureFile = "/nonexistent-dir/x.png";
  MessageBoxRecorder boxes;
  EXPECT_EQ(WriteBatchPicture(options), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  // The layout is applied to the view even though the file could not be written.
  EXPECT_EQ(gView.layout, PlotLayout::Wheeler);
}

}  // namespace
