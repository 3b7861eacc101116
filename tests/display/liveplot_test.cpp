// The live plot: the caption, the topography curve and the sea-level line
// drawn into gPicture after each step; and drawing from two threads at once
// serialised by gPictureLock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/liveplot.h"
#include "model/timestep.h"
#include "section_fixture.h"

namespace {

class LivePlot : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestWindow();
    UpdateViewTransform();
  }
};

TEST_F(LivePlot, CurveAndSeaLevel) {
  DepositUniform(2.0, FaciesLagoon, 32.0);
  RenderPicture();
  LivePlotStart();
  for (int y = 0; y < 700; y += 7)
    for (int x = 0; x < 1000; x += 7) ASSERT_TRUE(SameColour(Pixel(x, y), kWhite)) << x << ", " << y;

  gShoreNode = 5;
  gSeaLevel = 0.0;
  LivePlotStep(0.0, 0);
  gPicture->Flush();
  // Topography of node 3 at 3.5 m: y = 380; sea level 0 m at y = 450 from node 6 on.
  EXPECT_TRUE(SameColour(Pixel(NodeToX(3), ElevationToY(gTopo[3])), kBlack));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(15), 450), kBlack));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(5), 450), kWhite)) << "landward of the shoreline";

  // The next step erases the old line and draws the new one at 2 m.
  gShoreNode = 4;
  gSeaLevel = 2.0;
  LivePlotStep(0.0, 5);
  gPicture->Flush();
  EXPECT_TRUE(SameColour(Pixel(NodeToX(15), 450), kWhite));
  EXPECT_TRUE(SameColour(Pixel(NodeToX(15), 410), kBlack));
  int caption = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 400; x < 600; ++x) caption += GreenOf(Pixel(x, y)) < 128;
  EXPECT_GT(caption, 50) << "the time caption";
}

// A curve never reads beyond node nx, whatever the window says.
TEST_F(LivePlot, CurveStaysInTheGrid) {
  gView.lastNode = 40;
  std::lock_guard<std::mutex> guard(gPictureLock);
  DrawCurve(*gPicture, gTopo, gView.lastNode + 1 - gView.firstNode);
  gPicture->Flush();
  EXPECT_TRUE(SameColour(Pixel(NodeToX(10), ElevationToY(gTopo[10])), kBlack));
}

// The simulation thread's live plot and the interface thread's refreshes
// take turns on gPicture; the picture ends as a whole rendering.
TEST_F(LivePlot, TwoThreadsDrawInTurn) {
  DepositUniform(2.0, FaciesLagoon, 32.0);
  gShoreNode = 5;
  std::atomic<int> steps{0};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      LivePlotStep(0.0, 5);
      steps.fetch_add(1);
    }
  });
  for (int i = 0; i < 20; ++i) RefreshPicture();
  worker.join();
  EXPECT_EQ(steps.load(), 200);
  RefreshPicture();
  EXPECT_TRUE(SameColour(Pixel(365, 360), gBrush[0].colour));
}

}  // namespace
