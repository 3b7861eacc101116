// The dirty region of the picture: what a live-plot step marks covers every
// pixel it changed, so that repainting only that region shows the same
// picture as a whole repaint; and the region's bookkeeping.
#include <gtest/gtest.h>

#include <vector>

#include "display/dirtyregion.h"
#include "display/liveplot.h"
#include "model/timestep.h"
#include "section_fixture.h"

namespace {

std::vector<Colour> Snapshot() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  gPicture->Flush();
  std::vector<Colour> pixels;
  for (int y = 0; y < gPicture->Height(); ++y)
    for (int x = 0; x < gPicture->Width(); ++x) pixels.push_back(gPicture->PixelAt(x, y));
  return pixels;
}

int Inside(const DirtyRegion& region, int x, int y) {
  if (region.whole) return 1;
  for (int i = 0; i < region.count; ++i) {
    const PictureRect& r = region.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
  }
  return 0;
}

DirtyRegion Take() {
  DirtyRegion region;
  std::lock_guard<std::mutex> guard(gPictureLock);
  TakePictureDirty(&region);
  return region;
}

// The default run's first steps, each drawn by the live plot: every pixel
// that differs from the picture before the step lies in the region marked.
TEST(DirtyRegion, LivePlotStepsMarkEveryPixelTheyChange) {
  PrepareSection(100, 401, 700, 450);
  LivePlotStart();
  Take();
  double previousLevel = gSeaLevel;
  int16_t previousShore = gShoreNode;
  for (int16_t j = 1; j <= 40; ++j) {
    const std::vector<Colour> before = Snapshot();
    gTimePassed = j * gParams.dt;
    AdvanceTimeStep(j);
    LivePlotStep(previousLevel, previousShore);
    previousLevel = gSeaLevel;
    previousShore = gShoreNode;
    const DirtyRegion region = Take();
    ASSERT_FALSE(region.whole);
    const std::vector<Colour> after = Snapshot();
    long changed = 0, area = 0;
    for (int y = 0; y < gPicture->Height(); ++y)
      for (int x = 0; x < gPicture->Width(); ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(gPicture->Width()) + static_cast<size_t>(x);
        if (before[i] == after[i]) continue;
        ++changed;
        ASSERT_TRUE(Inside(region, x, y)) << "step " << j << ": pixel " << x << ", " << y;
      }
    for (int i = 0; i < region.count; ++i)
      area += static_cast<long>(region.rects[i].right - region.rects[i].left) *
              (region.rects[i].bottom - region.rects[i].top);
    if (j == 1) {
      EXPECT_GT(changed, 0);
    }
    // Far less than the whole picture is repainted.
    EXPECT_LT(area, 700L * 450 / 3) << "step " << j;
  }
}

TEST(DirtyRegion, WholePictureAndTheCopyBothMarkTheWhole) {
  PrepareSection(20, 5, 400, 300);
  Take();
  CopyPictureToWindow();
  EXPECT_EQ(Take().whole, 1);
  RefreshPicture();
  EXPECT_EQ(Take().whole, 1);
  const DirtyRegion none = Take();
  EXPECT_EQ(none.whole, 0);
  EXPECT_EQ(none.count, 0);
}

// Contained rectangles add nothing, containing ones replace what they
// cover, and past the capacity new rectangles merge into their nearest.
TEST(DirtyRegion, RectanglesAreKeptMergedAndBounded) {
  PrepareSection(20, 5, 2000, 300);
  std::lock_guard<std::mutex> guard(gPictureLock);
  DirtyRegion region;
  TakePictureDirty(&region);
  MarkPictureDirty({10, 10, 20, 20});
  MarkPictureDirty({12, 12, 15, 15});  // inside
  MarkPictureDirty({5, 5, 5, 9});      // empty
  TakePictureDirty(&region);
  ASSERT_EQ(region.count, 1);

  MarkPictureDirty({10, 10, 20, 20});
  MarkPictureDirty({30, 10, 40, 20});
  MarkPictureDirty({0, 0, 50, 50});  // covers both
  TakePictureDirty(&region);
  ASSERT_EQ(region.count, 1);
  EXPECT_EQ(region.rects[0].right, 50);

  for (int i = 0; i < kDirtyRects + 10; ++i) MarkPictureDirty({i * 10, 0, i * 10 + 5, 5});
  TakePictureDirty(&region);
  EXPECT_EQ(region.count, kDirtyRects);
  for (int i = 0; i < kDirtyRects + 10; ++i) EXPECT_TRUE(Inside(region, i * 10 + 2, 2)) << i;

  MarkPictureDirty({-50, -50, 3000, 10});  // clipped to the picture
  TakePictureDirty(&region);
  ASSERT_EQ(region.count, 1);
  EXPECT_EQ(region.rects[0].left, 0);
  EXPECT_EQ(region.rects[0].top, 0);
  EXPECT_EQ(region.rects[0].right, 2000);
  MarkPictureDirty({2100, 0, 2200, 10});  // wholly outside
  TakePictureDirty(&region);
  EXPECT_EQ(region.count, 0);

  MarkWholePictureDirty();
  MarkPictureDirty({1, 1, 2, 2});
  TakePictureDirty(&region);
  EXPECT_EQ(region.whole, 1);
  EXPECT_EQ(region.count, 0);
}

}  // namespace
