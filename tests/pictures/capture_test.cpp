// Window capture: the packed DIB of what the window shows, clipped to the
// screen, and the fall-back to the window's own picture.
#include <gtest/gtest.h>

#include <cstring>

#include "export/capture.h"
#include "tests/pictures/fixture.h"

namespace {

constexpr int kScreenWidth = 300, kScreenHeight = 200;

uint32_t ScreenColour(int x, int y) {
  return 0xff000000u | static_cast<uint32_t>(((x * 7) % 256) << 16) |
         static_cast<uint32_t>(((y * 3) % 256) << 8) | static_cast<uint32_t>((x + y) % 256);
}
Colour PaletteColour(int i) { return MakeRgb(i, 255 - i, (i * 5) % 256); }

struct FakeScreen {
  ScreenRect client{0, 0, 0, 0};
  int grabWorks = 1;
  int depth = 24;
  int grabs = 0;
  int originX = 0, originY = 0;  // where the client shows the picture's corner
} gFake;

int FakeClient(WindowHandle, ScreenRect* rect) {
  *rect = gFake.client;
  return 1;
}
int FakeSize(int* width, int* height) {
  *width = kScreenWidth;
  *height = kScreenHeight;
  return 1;
}
int FakeDepth() { return gFake.depth; }
int FakeOrigin(WindowHandle, int* x, int* y) {
  *x = gFake.originX;
  *y = gFake.originY;
  return 1;
}
int FakePalette(Colour* entries, int maxEntries) {
  if (gFake.depth > 8) return 0;
  int n = 1 << gFake.depth;
  for (int i = 0; i < n && i < maxEntries; ++i) entries[i] = PaletteColour(i);
  return n;
}
uint32_t ScreenIndex(int x, int y) { return static_cast<uint32_t>((x + 2 * y) % (1 << gFake.depth)); }
int FakeGrab(WindowHandle, int x, int y, int width, int height, uint32_t* pixels) {
  ++gFake.grabs;
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + width, kScreenWidth);
  EXPECT_LE(y + height, kScreenHeight);
  if (!gFake.grabWorks) return 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      pixels[j * width + i] = gFake.depth > 8 ? ScreenColour(x + i, y + j) : ScreenIndex(x + i, y + j);
  return 1;
}

class CaptureTest : public PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    gFake = FakeScreen{};
    SetScreenServices({FakeClient, FakeSize, FakeDepth, FakePalette, FakeGrab, FakeOrigin});
  }
};

// Pixel (x, y) of a 24-bit DIB, counted from the top left of the picture.
uint32_t DibPixel24(const uint8_t* dib, int x, int y) {
  DibHeader h = ReadDibHeader(dib);
  const uint8_t* row = DibPixels(dib) + DibStride(h.width, 24) * static_cast<size_t>(h.height - 1 - y);
  return 0xff000000u | static_cast<uint32_t>(row[3 * x + 2] << 16) |
         static_cast<uint32_t>(row[3 * x + 1] << 8) | row[3 * x];
}

uint32_t PictureArgb(const PictureSurface& p, int x, int y) {
  Colour c = p.PixelAt(x, y);
  return 0xff000000u | static_cast<uint32_t>(RedOf(c) << 16) |
         static_cast<uint32_t>(GreenOf(c) << 8) | static_cast<uint32_t>(BlueOf(c));
}

void ExpectTrueColourHeader(const uint8_t* dib, int width, int height) {
  DibHeader h = ReadDibHeader(dib);
  EXPECT_EQ(h.size, 40);
  EXPECT_EQ(h.width, width);
  EXPECT_EQ(h.height, height);
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bitCount, 24);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.sizeImage, DibStride(width, 24) * static_cast<size_t>(height));
  EXPECT_EQ(h.xPelsPerMeter, 0);
  EXPECT_EQ(h.yPelsPerMeter, 0);
  EXPECT_EQ(h.clrUsed, 0u);
  EXPECT_EQ(h.clrImportant, 0u);
  EXPECT_EQ(DibColorTableSize(h), 0);
}

// The padding after each row's pixels up to the stride is zero.
void ExpectZeroPadding(const uint8_t* dib) {
  DibHeader h = ReadDibHeader(dib);
  size_t stride = DibStride(h.width, h.bitCount);
  size_t used = (static_cast<size_t>(h.width) * h.bitCount + 7) / 8;
  for (int y = 0; y < h.height; ++y)
    for (size_t b = used; b < stride; ++b)
      ASSERT_EQ(DibPixels(dib)[stride * static_cast<size_t>(y) + b], 0) << "row " << y;
}

}  // namespace

TEST(DibLayout, StrideAndColourCount) {
  struct Case {
    int width, bits;
    size_t stride;
  } strides[] = {{1, 24, 4}, {201, 24, 604}, {4, 24, 12}, {1, 8, 4}, {5, 8, 8},
                 {5, 4, 4}, {9, 4, 8}, {33, 1, 8}, {32, 1, 4}};
  for (const Case& c : strides) EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;

  struct Count {
    uint16_t bits;
    uint32_t used;
    int count;
  } counts[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {16, 0, 0}, {8, 17, 17}};
  for (const Count& c : counts) {
    DibHeader h{40, 1, 1, 1, c.bits, 0, 0, 0, 0, c.used, 0};
    EXPECT_EQ(DibColorCount(h), c.count) << c.bits << " bits, " << c.used << " used";
    EXPECT_EQ(DibColorTableSize(h), 4 * c.count);
  }
}

TEST_F(CaptureTest, ClientAreaIsClippedToTheScreen) {
  struct Case {
    const char* where;
    ScreenRect client, visible;
  } cases[] = {
      {"inside", {10, 20, 110, 70}, {10, 20, 110, 70}},
      {"off the left and top", {-30, -10, 70, 40}, {0, 0, 70, 40}},
      {"off the right and bottom", {250, 180, 350, 230}, {250, 180, 300, 200}},
      {"width 1", {5, 5, 6, 9}, {5, 5, 6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    gFake.client = c.client;
    uint8_t* dib = CaptureClientArea(window_);
    ASSERT_NE(dib, nullptr);
    int width = c.visible.right - c.visible.left, height = c.visible.bottom - c.visible.top;
    ExpectTrueColourHeader(dib, width, height);
    ExpectZeroPadding(dib);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(DibPixel24(dib, x, y), ScreenColour(c.visible.left + x, c.visible.top + y))
            << x << "," << y;
    // Bottom row first: the first stored row is the bottom of the window.
    const uint8_t* first = DibPixels(dib);
    uint32_t bottomLeft = ScreenColour(c.visible.left, c.visible.bottom - 1);
    EXPECT_EQ(first[0], bottomLeft & 0xff);
    EXPECT_EQ(first[2], (bottomLeft >> 16) & 0xff);
    FreeDib(dib);
  }
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(CaptureTest, NothingToCapture) {
  EXPECT_EQ(CaptureClientArea(nullptr), nullptr);
  ScreenRect nothing[] = {{10, 10, 10, 50},      // no width
                          {10, 10, 50, 10},      // no height
                          {-100, -50, -10, -5},  // wholly off the left and top
                          {400, 10, 500, 50}};   // wholly off the right
  for (const ScreenRect& r : nothing) {
    gFake.client = r;
    EXPECT_EQ(CaptureClientArea(window_), nullptr) << r.left << "," << r.top;
  }
  EXPECT_EQ(gFake.grabs, 0);
  EXPECT_EQ(BitmapToDib(nullptr, nullptr), nullptr);
}

TEST_F(CaptureTest, UnreadableScreenFallsBackToTheWindowsPicture) {
  // The window's own rendering is not cut by the screen: the whole client
  // area, which shows the picture from its top left corner.
  gFake.grabWorks = 0;
  gFake.client = {-30, -10, 70, 40};
  uint8_t* dib = CaptureClientArea(window_);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(gFake.grabs, 1);
  ExpectTrueColourHeader(dib, 100, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(DibPixel24(dib, x, y), PictureArgb(*picture_, x, y)) << x << "," << y;
  FreeDib(dib);

  // A window larger than the picture gets the picture's pixels only.
  gFake.client = {0, 0, 280, 190};
  dib = CaptureClientArea(window_);
  ASSERT_NE(dib, nullptr);
  ExpectTrueColourHeader(dib, 201, 123);
  FreeDib(dib);

  // Wholly off the screen there is still nothing to capture.
  gFake.client = {-200, 10, -20, 50};
  EXPECT_EQ(CaptureClientArea(window_), nullptr);
}

// A scrolled window shows the picture from a corner above and left of its
// client area's: the window's own rendering is the part it shows.
TEST_F(CaptureTest, UnreadableScreenOfAScrolledWindowTakesThePartShown) {
  struct Case {
    const char* where;
    ScreenRect client;
    int originX, originY;
    int left, top, width, height;  // the part of the picture expected
  } cases[] = {
      {"unscrolled", {10, 10, 110, 60}, 0, 0, 0, 0, 100, 50},
      {"scrolled right and down", {10, 10, 110, 60}, -40, -30, 40, 30, 100, 50},
      {"scrolled to the far corner", {10, 10, 110, 60}, -101, -73, 101, 73, 100, 50},
      {"scrolled across only", {-30, -10, 70, 40}, -150, 0, 150, 0, 51, 50},
      {"larger than the rest of the picture", {0, 0, 280, 190}, -20, -3, 20, 3, 181, 120},
  };
  gFake.grabWorks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    gFake.client = c.client;
    gFake.originX = c.originX;
    gFake.originY = c.originY;
    uint8_t* dib = CaptureClientArea(window_);
    ASSERT_NE(dib, nullptr);
    ExpectTrueColourHeader(dib, c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(DibPixel24(dib, x, y), PictureArgb(*picture_, c.left + x, c.top + y)) << x << "," << y;
    FreeDib(dib);
  }
  // Scrolled past the picture's edge there is none of it to take.
  gFake.client = {10, 10, 110, 60};
  gFake.originX = -201;
  EXPECT_EQ(CaptureClientArea(window_), nullptr);
}

TEST_F(CaptureTest, WithoutScreenServicesTheWholePictureIsTaken) {
  SetScreenServices({});
  uint8_t* dib = CaptureClientArea(window_);
  ASSERT_NE(dib, nullptr);
  ExpectTrueColourHeader(dib, 201, 123);
  ExpectZeroPadding(dib);
  for (int y = 0; y < 123; y += 7)
    for (int x = 0; x < 201; ++x) ASSERT_EQ(DibPixel24(dib, x, y), PictureArgb(*picture_, x, y));
  FreeDib(dib);
}

TEST_F(CaptureTest, PaletteDisplayGivesIndicesAndTheHardwarePalette) {
  for (int depth : {8, 4, 1}) {
    SCOPED_TRACE(depth);
    gFake.depth = depth;
    gFake.client = {3, 4, 40, 20};
    uint8_t* dib = CaptureClientArea(window_);
    ASSERT_NE(dib, nullptr);
    DibHeader h = ReadDibHeader(dib);
    EXPECT_EQ(h.bitCount, depth);
    EXPECT_EQ(DibColorCount(h), 1 << depth);
    EXPECT_EQ(h.sizeImage, DibStride(37, depth) * 16);
    const uint8_t* table = dib + kDibHeaderSize;
    for (int i = 0; i < (1 << depth); ++i) {
      EXPECT_EQ(table[4 * i], BlueOf(PaletteColour(i)));
      EXPECT_EQ(table[4 * i + 1], GreenOf(PaletteColour(i)));
      EXPECT_EQ(table[4 * i + 2], RedOf(PaletteColour(i)));
      EXPECT_EQ(table[4 * i + 3], 0);
    }
    ExpectZeroPadding(dib);
    size_t stride = DibStride(37, depth);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint8_t* row = DibPixels(dib) + stride * static_cast<size_t>(15 - y);
        int perByte = 8 / depth;
        int index = (row[x / perByte] >> (8 - depth * (x % perByte + 1))) & ((1 << depth) - 1);
        ASSERT_EQ(static_cast<uint32_t>(index), ScreenIndex(3 + x, 4 + y)) << x << "," << y;
      }
    FreeDib(dib);
  }
}

TEST_F(CaptureTest, NegativeCornerIsClippedWhenTheScreenSizeIsUnknown) {
  // Without the screen's size the right and bottom edges stay, but a
  // window off the left or top is still cut at 0: the grab never reads
  // outside the screen.
  SetScreenServices({FakeClient, nullptr, FakeDepth, FakePalette, FakeGrab, FakeOrigin});
  gFake.client = {-20, -10, 50, 40};
  uint8_t* dib = CaptureClientArea(window_);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(gFake.grabs, 1);
  ExpectTrueColourHeader(dib, 50, 40);
  EXPECT_EQ(DibPixel24(dib, 0, 0), ScreenColour(0, 0));
  EXPECT_EQ(DibPixel24(dib, 49, 39), ScreenColour(49, 39));
  FreeDib(dib);
}
