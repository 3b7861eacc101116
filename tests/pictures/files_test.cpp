// BMP and TIFF files of the captured window, the picture dialog, and the
// boxes of every failure. Files are read back by tiffinfo and ImageMagick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "display/render.h"
#include "export/capture.h"
#include "export/picturefiles.h"
#include "files/filenames.h"
#include "platform/window.h"
#include "tests/pictures/fixture.h"

namespace {

// The bytes are put together one by one, so the result does not depend on the byte order of the
// machine: 36 00 00 00 reads as 54. The index is not checked, so a test must assert the file's
// size before it reads a field.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The two bytes are widened to int for the shift and the sum is cut back to 16 bits. 'B' (0x42)
// followed by 'M' (0x4D) gives 0x4D42.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// tiffinfo's report on path holds every one of lines.
void ExpectTiffInfo(const std::string& tiffinfo, const std::string& path, std::initializer_list<const char*> lines) {
  const std::string info = RunCommand("'" + tiffinfo + "' '" + path + "'");
  // EXPECT rather than ASSERT, so one run names each missing line together with the whole report.
  for (const char* line : lines) EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
}

// SavePicture keeps its last type and name in two globals. They are reset before each test, so
// that no test sees the choice made by the one before it.
class PictureFiles : public PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    gPictureFilterIndex = PictureMetafile;
    // An empty name is what the first dialog of a test is expected to propose.
    gPictureFileName[0] = '\0';
  }
};

// An 8-bit palette screen of 300 x 200 showing the client area (10, 10) - (60, 40).
int PaletteClient(WindowHandle, ScreenRect* r) {
  *r = {10, 10, 60, 40};
  return 1;
}
int PaletteScreen(int* w, int* h) {
  *w = 300;
  *h = 200;
  return 1;
}
int PaletteDepth() { return 8; }
// Fills no more than maxEntries but returns the full count of 256. Each component follows its own
// formula, so swapped channels show up: entry 100 is (100, 44, 155).
int PaletteColours(Colour* entries, int maxEntries) {
  for (int i = 0; i < 256 && i < maxEntries; ++i) entries[i] = MakeRgb(i, (i * 3) % 256, 255 - i);
  return 256;
}
// Delivers palette indices, not colours, top row first and width values to a row. The index comes
// from the screen position, so a capture taken from the wrong corner differs: (10, 10) gives 10 +
// 5 * 10 = 60.
int PaletteGrab(WindowHandle, int x, int y, int width, int height, uint32_t* pixels) {
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels[j * width + i] = static_cast<uint32_t>((x + i + 5 * (y + j)) % 256);
  return 1;
}

// A palette screen of gLowDepth bits (1, 4 or 8) showing (10, 10) - (45, 27);
// colour i is LowColour(i).
int gLowDepth = 8;
// Takes a level from 0 to 255, not a table index; LowColours does the conversion. Level 100 gives
// (155, 188, 100).
Colour LowColour(int i) { return MakeRgb(255 - i, (i * 7) % 256, i); }
int LowDepth() { return gLowDepth; }
// Spreads the 2, 16 or 256 entries evenly over the levels 0 to 255: at 1 bit they are 0 and 255,
// at 4 bits they go in steps of 17, at 8 bits the level is the index itself. The smallest n is 2,
// so the divisor is not zero.
int LowColours(Colour* entries, int maxEntries) {
  int n = 1 << gLowDepth;
  for (int i = 0; i < n && i < maxEntries; ++i) entries[i] = LowColour(i * 255 / (n - 1));
  return n;
}
// Used both by the fake grab and by the expected pixels of the test. The remainder keeps the index
// inside the table of the current depth: at 1 bit (10, 10) gives 40 % 2 = 0 and its right
// neighbour 1.
uint32_t LowIndex(int x, int y) { return static_cast<uint32_t>((x + 3 * y) % (1 << gLowDepth)); }
// The area is 35 x 17. An odd width makes rows of 1 and 4 bits end inside a byte, which exercises
// the packing of the last pixels.
int LowClient(WindowHandle, ScreenRect* r) {
  *r = {10, 10, 45, 27};
  return 1;
}
int LowGrab(WindowHandle, int x, int y, int width, int height, uint32_t* pixels) {
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels[j * width + i] = LowIndex(x + i, y + j);
  return 1;
}

// Copies of the picture to the window, counted.
int gCopies = 0;
void CountCopy() { ++gCopies; }

// The cursor shapes set while a writer runs.
std::vector<CursorShape> gCursors;
// Installed as a window service; the order of the calls is kept, so a test can compare the whole
// sequence.
void RecordCursor(CursorShape shape) { gCursors.push_back(shape); }

}  // namespace

// Checks the file three ways: header fields at their byte offsets, the DIB against a second
// capture, and the pixels as an independent reader decodes them.
TEST_F(PictureFiles, BitmapFileHoldsTheCaptureInPieces) {
  std::string name = Path("window.bmp");
  ASSERT_EQ(WriteBitmapFile(window_, name.c_str()), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  std::vector<uint8_t> file = ReadFileBytes(name);
  size_t image = 604 * 123;  // 201 pixels of 3 bytes, padded to 604
  ASSERT_GT(file.size(), 32767u);  // written in several pieces
  // 14 bytes of file header and 40 of DIB header come before the pixels; a 24-bit picture has no
  // colour table. The total is 54 + 74292 = 74346.
  ASSERT_EQ(file.size(), 54 + image);
  EXPECT_EQ(Le16(file, 0), 0x4D42);
  EXPECT_EQ(Le32(file, 2), 54 + image);
  EXPECT_EQ(Le16(file, 6), 0);
  EXPECT_EQ(Le16(file, 8), 0);
  // The offset of the pixels from the start of the file, which is the size of the two headers.
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 14), 40u);
  EXPECT_EQ(Le32(file, 18), 201u);
  EXPECT_EQ(Le32(file, 22), 123u);
  EXPECT_EQ(Le16(file, 26), 1);
  EXPECT_EQ(Le16(file, 28), 24);
  EXPECT_EQ(Le32(file, 34), image);

  // The same bytes as the DIB in one piece.
  uint8_t* dib = CaptureClientArea(window_);
  ASSERT_NE(dib, nullptr);
  // The DIB starts right after the 14-byte file header, so from there on file and memory must
  // agree, row padding included.
  EXPECT_EQ(std::memcmp(file.data() + 14, dib, 40 + image), 0);
  FreeDib(dib);

  // The skip stands after the byte checks, so these still run on a machine without ImageMagick.
  if (FindTool("convert").empty()) GTEST_SKIP() << "ImageMagick convert is not installed";
  std::vector<uint8_t> read = ImageMagickRgb(name, 201, 123);
  ASSERT_FALSE(read.empty()) << "ImageMagick could not read " << name;
  EXPECT_TRUE(read == PictureRgb(*picture_, 0, 0, 201, 123));
}

TEST_F(PictureFiles, TiffFileIsLzwWithOneRowPerStrip) {
  std::string name = Path("window.tif");
  // The file is written before the tools are looked for, so a failing writer is noticed even where
  // the rest is skipped.
  ASSERT_EQ(WriteTiffFile(window_, name.c_str()), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  std::string tiffinfo = FindTool("tiffinfo");
  if (tiffinfo.empty()) GTEST_SKIP() << "tiffinfo (libtiff-tools) is not installed";
  ExpectTiffInfo(tiffinfo, name,
                 {"Image Width: 201 Image Length: 123", "Bits/Sample: 8", "Samples/Pixel: 3",
                  "Compression Scheme: LZW", "Predictor: horizontal differencing 2", "Rows/Strip: 1",
                  "Photometric Interpretation: RGB color", "Orientation: row 0 top, col 0 lhs",
                  "Planar Configuration: single image plane"});

  if (FindTool("convert").empty()) GTEST_SKIP() << "ImageMagick convert is not installed";
  std::vector<uint8_t> read = ImageMagickRgb(name, 201, 123);
  ASSERT_FALSE(read.empty()) << "ImageMagick could not read " << name;
  EXPECT_TRUE(read == PictureRgb(*picture_, 0, 0, 201, 123));  // top row first
}

TEST_F(PictureFiles, PaletteCaptureKeepsItsColourTable) {
  // The services are a client area of 50 x 30, the screen size, the depth, the palette and the
  // grab. The last one, the picture's origin, is left out.
  SetScreenServices({PaletteClient, PaletteScreen, PaletteDepth, PaletteColours, PaletteGrab, nullptr});
  std::string bmp = Path("palette.bmp"), tif = Path("palette.tif");
  ASSERT_EQ(WriteBitmapFile(window_, bmp.c_str()), 1);
  ASSERT_EQ(WriteTiffFile(window_, tif.c_str()), 1);
  EXPECT_TRUE(boxes_.boxes().empty());

  std::vector<uint8_t> file = ReadFileBytes(bmp);
  // The table holds 256 entries of 4 bytes, 1024 in all, and the pixels take 52 * 30 = 1560 bytes,
  // which makes a file of 2638 bytes.
  ASSERT_EQ(file.size(), 14 + 40 + 1024 + 52 * 30u);  // 50 indices padded to 52
  EXPECT_EQ(Le32(file, 10), 14 + 40 + 1024u);
  EXPECT_EQ(Le16(file, 28), 8);

  // Both readers see the palette's colours at every pixel.
  std::vector<uint8_t> expected;
  // Runs over screen positions, top row first, and repeats the formulas of PaletteGrab and
  // PaletteColours. The first pixel has index 60 and so the colour (60, 180, 195).
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 60; ++x) {
      int index = (x + 5 * y) % 256;
      Colour c = MakeRgb(index, (index * 3) % 256, 255 - index);
      expected.push_back(static_cast<uint8_t>(RedOf(c)));
      expected.push_back(static_cast<uint8_t>(GreenOf(c)));
      expected.push_back(static_cast<uint8_t>(BlueOf(c)));
    }
  std::string tiffinfo = FindTool("tiffinfo");
  // A missing tiffinfo drops this check alone; a skip here would end the test before the pixel
  // comparison.
  if (!tiffinfo.empty())
    ExpectTiffInfo(tiffinfo, tif,
                   {"Image Width: 50 Image Length: 30", "Bits/Sample: 8", "Samples/Pixel: 1",
                    "Photometric Interpretation: palette color", "Compression Scheme: LZW", "Rows/Strip: 1"});
  if (FindTool("convert").empty()) GTEST_SKIP() << "ImageMagick convert is not installed";
  EXPECT_TRUE(ImageMagickRgb(bmp, 50, 30) == expected);
  // The TIFF colour map holds component x 256, which a reader scales back
  // by 65535 / 255: within 1 of the component.
  std::vector<uint8_t> read = ImageMagickRgb(tif, 50, 30);
  // The sizes must agree before the loop, which indexes both vectors. A component of 200 is stored
  // as 51200 and comes back as about 199.2, hence the tolerance.
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i)
    ASSERT_LE(std::abs(read[i] - expected[i]), 1) << "byte " << i;
}

// Covers two kinds of failure: /dev/full can be opened but refuses the data, while a path in a
// missing folder cannot be opened at all.
TEST_F(PictureFiles, WriteFailuresAreReported) {
  struct Case {
    int type;
    const char* name;
    const char* caption;  // of the first box
    const char* text;     // start of its text
  } cases[] = {
      {PictureBitmap, "/dev/full", "WARNING", "Could not write the picture file /dev/full"},
      {PictureBitmap, "/no-such-folder/x.bmp", "", "OpenFile() failed!"},
      {PictureTiff, "/dev/full", "TIFF Write Error", ""},
      {PictureTiff, "/no-such-folder/x.tif", "TIFF Write Error", "Failed to open /no-such-folder/x.tif"},
      {PictureMetafile, "/dev/full", "WARNING", "Could not write the picture file /dev/full"},
      {PictureMetafile, "/no-such-folder/x.wmf", "WARNING", "Could not write the picture file"},
      {PictureSvg, "/dev/full", "WARNING", "Could not write the picture file /dev/full"},
      {PictureSvg, "/no-such-folder/x.svg", "WARNING", "Could not write the picture file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
    // Boxes add up from case to case; without this, box 0 would belong to the first case.
    boxes_.clear();
    // Neither success nor failure, so a type without a branch in the switch fails the check below.
    int result = -1;
    switch (c.type) {
      case PictureBitmap: result = WriteBitmapFile(window_, c.name); break;
      case PictureTiff: result = WriteTiffFile(window_, c.name); break;
      case PictureMetafile: result = WriteMetafile(c.name, PictureFrame(201, 123)); break;
      case PictureSvg: result = WriteSvgFile(c.name, 201, 123); break;
    }
    EXPECT_EQ(result, 0);
    ASSERT_FALSE(boxes_.boxes().empty());
    EXPECT_EQ(boxes_.boxes()[0].caption, c.caption);
    // rfind from position 0 finds a match at the very start or none, so this tests how the text
    // begins and leaves the system's reason after it open.
    EXPECT_EQ(boxes_.boxes()[0].text.rfind(c.text, 0), 0u) << boxes_.boxes()[0].text;
  }
}

// Without a window there is no capture. Each writer must then return 0, show one box and leave no
// file behind. The boxes are not cleared in between, so the second count is 2.
TEST_F(PictureFiles, NoCaptureIsReported) {
  EXPECT_EQ(WriteBitmapFile(nullptr, Path("none.bmp").c_str()), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Error - could not write bmp\n\n\n");
  EXPECT_EQ(boxes_.boxes()[0].caption, "Exit");
  EXPECT_EQ(boxes_.boxes()[0].flags, MbIconWarning | MbYesNo);
  EXPECT_EQ(WriteTiffFile(nullptr, Path("none.tif").c_str()), 0);
  EXPECT_EQ(boxes_.boxes().size(), 2u);
  EXPECT_FALSE(FileExists(Path("none.bmp")));
  EXPECT_FALSE(FileExists(Path("none.tif")));
}

TEST_F(PictureFiles, DialogOffersTheTypesAndRemembersTheChoice) {
  FileDialogScript dialog;
  dialog.choose(Path("first.tif"), PictureTiff);
  SavePicture(window_);
  ASSERT_EQ(dialog.calls(), 1);
  EXPECT_EQ(dialog.lastTitle(), "Save Picture");
  std::vector<std::string> filters{"Windows Metafile (*.wmf)|*.wmf", "Windows Bitmap (*.bmp)|*.bmp",
                                   "Tiff (*.tiff)|*.tif", "PNG image (*.png)|*.png",
                                   "SVG drawing (*.svg)|*.svg"};
  EXPECT_EQ(dialog.lastFilters(), filters);
  EXPECT_EQ(dialog.lastSave(), 1);
  EXPECT_EQ(dialog.lastOverwritePrompt(), 1);
  EXPECT_EQ(dialog.lastFilterIndex(), PictureMetafile);  // the start-up type
  EXPECT_EQ(dialog.lastProposedName(), "");
  EXPECT_EQ(gPictureFilterIndex, PictureTiff);
  // A TIFF header alone takes 8 bytes, so a larger file holds more than a header.
  EXPECT_EQ(ReadFileBytes(Path("first.tif")).size() > 8, true);

  // The next dialog proposes the type and name chosen last; a name without
  // extension gets the chosen type's.
  dialog.choose(Path("second"), PictureBitmap);
  SavePicture(window_);
  EXPECT_EQ(dialog.lastFilterIndex(), PictureTiff);
  EXPECT_EQ(dialog.lastProposedName(), Path("first.tif"));
  // The global keeps the name with its extension added, the same name under which the file is read
  // back below.
  EXPECT_EQ(std::string(gPictureFileName), Path("second.bmp"));
  std::vector<uint8_t> bmp = ReadFileBytes(Path("second.bmp"));
  ASSERT_GT(bmp.size(), 2u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_TRUE(boxes_.boxes().empty());
}

// The type chosen in the dialog decides the format. An extension that is already there is kept,
// even one of another type.
TEST_F(PictureFiles, MetafileTypeWritesAMetafileWhateverTheName) {
  FileDialogScript dialog;
  dialog.choose(Path("picture.bmp"), PictureMetafile);
  SavePicture(window_);
  std::vector<uint8_t> file = ReadFileBytes(Path("picture.bmp"));
  // 88 bytes is the smallest size of an EMF header record. It also keeps the reads below,
  // including the one 20 bytes before the end, inside the file.
  ASSERT_GE(file.size(), 88u);
  EXPECT_EQ(Le32(file, 0), 1u);            // EMR_HEADER
  EXPECT_EQ(Le32(file, 40), 0x464D4520u);  // " EMF"
  // The closing record is 20 bytes long and starts with its type, so the type lies 20 bytes before
  // the end.
  EXPECT_EQ(Le32(file, file.size() - 20), 14u);  // EMR_EOF closes the file
  // Frame in 0.01 mm of the 201 x 123 window on the 320 mm / 1024 pixel device.
  EXPECT_EQ(Le32(file, 24), 0u);
  // Whole-number division drops the fraction: 6281.25 becomes 6281 here, and 3843.75 becomes 3843
  // for the height below.
  EXPECT_EQ(Le32(file, 32), 201u * 32000 / 1024);
  EXPECT_EQ(Le32(file, 36), 123u * 24000 / 768);
}

TEST_F(PictureFiles, CancelWritesAndShowsNothing) {
  FileDialogScript dialog;
  // Code 0 is a plain cancel by the user: no box, no file, and the remembered type stays.
  dialog.cancel(0);
  SavePicture(window_);
  EXPECT_EQ(dialog.calls(), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(gPictureFilterIndex, PictureMetafile);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));

  // A code other than 0 means that the dialog itself failed, which is reported. The box shows it
  // in decimal: 0x3003 is 12291.
  dialog.cancel(0x3003);
  SavePicture(window_);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "GetOpenFileName returned Error #12291");
  EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes_.boxes()[0].flags, MbIconError);
  EXPECT_EQ(boxes_.boxes()[0].owner, window_);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(PictureFiles, PngFileHoldsThePictureAndReportsFailures) {
  std::unique_ptr<PictureSurface> qtPicture(CreatePictureSurface(60, 40));
  ASSERT_NE(qtPicture, nullptr);
  qtPicture->FillRect(0, 0, 60, 40, kWhiteBrush);
  qtPicture->FillRect(10, 5, 30, 25, {BrushSolid, MakeRgb(200, 30, 90)});
  // WritePngFile gets no window or picture as an argument; it takes the picture from this global.
  // The surface still belongs to qtPicture.
  gPicture = qtPicture.get();
  std::string name = Path("picture.png");
  ASSERT_EQ(WritePngFile(name.c_str()), 1);
  EXPECT_TRUE(boxes_.boxes().empty());
  if (!FindTool("convert").empty()) {
    EXPECT_TRUE(ImageMagickRgb(name, 60, 40) == PictureRgb(*qtPicture, 0, 0, 60, 40));
  }

  std::string full = Path("full.png");  // a PNG name on a full disk
  // The link gives the full device a name ending in .png. The box must show the link's name, not
  // its target.
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  // Qt's image writer does not hand on the reason of a failed write to a
  // device; a folder that is missing is named.
  const std::pair<std::string, std::string> cases[] = {
      {full, ""}, {"/no-such-folder/x.png", "\nNo such file or directory"}};
  for (const auto& [bad, reason] : cases) {
    boxes_.clear();
    EXPECT_EQ(WritePngFile(bad.c_str()), 0) << bad;
    ASSERT_EQ(boxes_.boxes().size(), 1u) << bad;
    EXPECT_EQ(boxes_.boxes()[0].caption, "WARNING");
    EXPECT_EQ(boxes_.boxes()[0].text, "Could not write the picture file " + bad + reason);
  }
  // qtPicture is destroyed at the end of this test, so the global must point to the fixture's
  // picture again before that.
  gPicture = picture_.get();
}

TEST_F(PictureFiles, PaletteTiffAtEveryDepthHoldsItsColourMap) {
  std::string tiffinfo = FindTool("tiffinfo");
  if (tiffinfo.empty()) GTEST_SKIP() << "tiffinfo (libtiff-tools) is not installed";
  for (int depth : {1, 4, 8}) {
    SCOPED_TRACE(depth);
    // LowDepth, LowColours and LowIndex read this global when they are called, so it must be set
    // before the capture.
    gLowDepth = depth;
    SetScreenServices({LowClient, PaletteScreen, LowDepth, LowColours, LowGrab, nullptr});
    boxes_.clear();
    std::string tif = Path("low" + std::to_string(depth) + ".tif");
    ASSERT_EQ(WriteTiffFile(window_, tif.c_str()), 1);
    EXPECT_TRUE(boxes_.boxes().empty());
    // The option -c prints the colour map entry by entry, and 2>&1 puts error messages into the
    // same text, so a failed check shows them.
    std::string info = RunCommand("'" + tiffinfo + "' -c '" + tif + "' 2>&1");
    EXPECT_NE(info.find("Image Width: 35 Image Length: 17"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: " + std::to_string(depth)), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 1"), std::string::npos) << info;
    // Every entry of the colour map is its table component times 256.
    int n = 1 << depth;
    for (int i = 0; i < n; ++i) {
      // Turns the index into its level as LowColours does. At 4 bits entry 3 has level 51 and
      // colour (204, 101, 51), so tiffinfo must print 52224, 25856 and 13056.
      Colour c = LowColour(i * 255 / (n - 1));
      char line[64];
      std::snprintf(line, sizeof line, "%5d: %5d %5d %5d", i, RedOf(c) * 256, GreenOf(c) * 256,
                    BlueOf(c) * 256);
      ASSERT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
    // Goes on to the next depth; GTEST_SKIP would leave the test and drop the tiffinfo checks of
    // the depths still to come.
    if (FindTool("convert").empty()) continue;
    // The colour map's component x 256, scaled back by 65535 / 255: within 1.
    std::vector<uint8_t> read = ImageMagickRgb(tif, 35, 17);
    ASSERT_EQ(read.size(), 35u * 17 * 3);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 35; ++x) {
        // The capture's corner is (10, 10) on the screen, so picture pixel (x, y) has the index of
        // screen point (10 + x, 10 + y).
        Colour c = LowColour(static_cast<int>(LowIndex(10 + x, 10 + y)) * 255 / (n - 1));
        const uint8_t* p = &read[3 * (static_cast<size_t>(y) * 35 + static_cast<size_t>(x))];
        ASSERT_LE(std::abs(p[0] - RedOf(c)), 1) << x << "," << y;
        ASSERT_LE(std::abs(p[1] - GreenOf(c)), 1) << x << "," << y;
        ASSERT_LE(std::abs(p[2] - BlueOf(c)), 1) << x << "," << y;
      }
  }
}

TEST_F(PictureFiles, BitmapWriterShowsTheHourGlassWhileWriting) {
  // Of the three window services the cursor is the one supplied here; the other two stay null.
  SetWindowServices({RecordCursor, nullptr, nullptr});
  struct Case {
    const char* name;
    std::vector<CursorShape> cursors;
  } cases[] = {
      {"window.bmp", {CursorWait, CursorArrow}},
      {"/no-such-folder/x.bmp", {CursorWait, CursorArrow}},  // the box comes in between
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCursors.clear();
    // A name that starts with a slash is used as it stands, the others go into the test's own
    // folder.
    std::string name = c.name[0] == '/' ? std::string(c.name) : Path(c.name);
    WriteBitmapFile(window_, name.c_str());
    // The arrow must be back after a failed open as well, or the hour-glass would stay on the
    // screen.
    EXPECT_EQ(gCursors, c.cursors);
  }
  // No capture: the box only, no cursor change.
  gCursors.clear();
  EXPECT_EQ(WriteBitmapFile(nullptr, Path("none.bmp").c_str()), 0);
  EXPECT_TRUE(gCursors.empty());
  // Takes the recorder out again, so later tests do not add to gCursors.
  SetWindowServices({});
}

TEST_F(PictureFiles, OnlyTheScreenTypesRefreshTheWindowFirst) {
  // BMP and TIFF hold the screen, so the window is brought up to date
  // before the capture; the metafile renders the section itself.
  SetPictureCopyHook(CountCopy);
  FileDialogScript dialog;
  struct Case {
    const char* name;
    int type;
    int copies;
  } cases[] = {{"a.wmf", PictureMetafile, 0}, {"a.bmp", PictureBitmap, 1}, {"a.tif", PictureTiff, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, because the hook counts on across saves. One save must copy once for
    // BMP and TIFF and not at all for the metafile.
    gCopies = 0;
    dialog.choose(Path(c.name), c.type);
    SavePicture(window_);
    EXPECT_EQ(gCopies, c.copies);
    EXPECT_TRUE(FileExists(Path(c.name)));
  }
  // The hook is global and would otherwise still be called in later tests.
  SetPictureCopyHook(nullptr);
  EXPECT_TRUE(boxes_.boxes().empty());
}
