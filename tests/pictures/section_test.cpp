// The real section after a run, saved in every picture type by the command
// and by the batch tool, and compared with the window's picture gPicture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "batch/batch.h"
#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "export/batchpicture.h"
#include "export/picturefiles.h"
#include "model/state.h"
#include "tests/pictures/tools.h"
#include "tests/support/recorder.h"

namespace {

constexpr int kWidth = 800, kHeight = 450;

class Section : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(TempFolder("section"));
    BatchOptions options;
    std::string svg = *folder_ + "/batch.svg";
    options.pictureFile = svg.c_str();
    options.property = "facies";
    options.width = kWidth;
    options.height = kHeight;
    options.quiet = 1;
    status_ = RunBatch(options);
    RefreshPicture();  // the batch drew the SVG only; the window's picture is drawn here
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override {
    ASSERT_EQ(status_, 0) << "the batch run failed";
    ASSERT_NE(gPicture, nullptr);
    ASSERT_EQ(gPicture->Width(), kWidth);
  }
  static std::string Path(const std::string& name) { return *folder_ + "/" + name; }

  static std::string* folder_;
  static int status_;
};
std::string* Section::folder_ = nullptr;
int Section::status_ = -1;

// Share of pixels of image within tolerance of gPicture in every channel.
// The callers count a channel within 40 of 255 as the same: an anti-aliased
// edge pixel blends its neighbours, a different colour of the scale does not.
double Agreement(const QImage& image, int tolerance) {
  if (image.width() != kWidth || image.height() != kHeight) return 0.0;
  long same = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Colour c = gPicture->PixelAt(x, y);
      QRgb v = image.pixel(x, y);
      same += std::abs(qRed(v) - RedOf(c)) <= tolerance && std::abs(qGreen(v) - GreenOf(c)) <= tolerance &&
              std::abs(qBlue(v) - BlueOf(c)) <= tolerance;
    }
  return static_cast<double>(same) / (kWidth * kHeight);
}

QImage RenderSvg(const std::string& svg) {
  std::string png = svg + ".png";
  int status = -1;
  RunCommand("'" + FindTool("rsvg-convert") + "' -w " + std::to_string(kWidth) + " -h " +
                 std::to_string(kHeight) + " -b white -o '" + png + "' '" + svg + "'",
             &status);
  EXPECT_EQ(status, 0);
  return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(Section, BitmapAndTiffHoldThePicture) {
  if (FindTool("convert").empty()) GTEST_SKIP() << "ImageMagick convert is not installed";
  MessageBoxRecorder boxes;
  std::vector<uint8_t> expected = PictureRgb(*gPicture, 0, 0, kWidth, kHeight);
  for (const char* name : {"batch.bmp", "batch.tif", "batch.png"}) {
    ASSERT_EQ(WriteBatchPictureFile(Path(name).c_str()), 1) << name;
    EXPECT_TRUE(ImageMagickRgb(Path(name), kWidth, kHeight) == expected) << name;
  }
  // The command, on a window whose screen cannot be read, saves the same.
  FileDialogScript dialog;
  WindowHandle window = reinterpret_cast<WindowHandle>(0x1);
  dialog.choose(Path("window.bmp"), PictureBitmap);
  SavePicture(window);
  EXPECT_TRUE(ImageMagickRgb(Path("window.bmp"), kWidth, kHeight) == expected);
  dialog.choose(Path("window.tif"), PictureTiff);
  SavePicture(window);
  EXPECT_TRUE(ImageMagickRgb(Path("window.tif"), kWidth, kHeight) == expected);
  dialog.choose(Path("window.png"), PicturePng);
  SavePicture(window);
  EXPECT_TRUE(ImageMagickRgb(Path("window.png"), kWidth, kHeight) == expected);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Section, SvgDrawingLooksLikeThePicture) {
  std::string text = ReadFileText(Path("batch.svg"));
  EXPECT_NE(text.find(">Facies</text>"), std::string::npos);
  EXPECT_NE(text.find(">lagoon</text>"), std::string::npos);
  if (FindTool("rsvg-convert").empty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  // Fills and lines land on the same pixels; only the edges of the
  // anti-aliased text differ: 98.9% agree here (98.1% exactly).
  EXPECT_GT(Agreement(RenderSvg(Path("batch.svg")), 40), 0.98);
}

TEST_F(Section, MetafileHoldsTheCellsAndTexts) {
  MessageBoxRecorder boxes;
  ASSERT_EQ(WriteBatchPictureFile(Path("batch.emf").c_str()), 1);
  std::string conv = FindTool("emf2svg-conv");
  if (conv.empty()) GTEST_SKIP() << "emf2svg-conv (emf2svg) is not installed";
  int status = -1;
  RunCommand("'" + conv + "' -i '" + Path("batch.emf") + "' -o '" + Path("batch.emf.svg") + "'", &status);
  ASSERT_EQ(status, 0);
  std::string text = ReadFileText(Path("batch.emf.svg"));
  EXPECT_NE(text.find("Facies"), std::string::npos);
  EXPECT_NE(text.find("shelf"), std::string::npos);
  long shapes = CountTags(text, "path") + CountTags(text, "polygon");
  EXPECT_GT(shapes, 1000);  // one polygon per cell
  if (FindTool("rsvg-convert").empty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  // emf2svg fills hatches solid and places text by its own metrics: most
  // pixels still agree (93% here).
  EXPECT_GT(Agreement(RenderSvg(Path("batch.emf.svg")), 40), 0.9);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Section, BatchRefusesAnUnknownType) {
  MessageBoxRecorder boxes;
  EXPECT_EQ(WriteBatchPictureFile(Path("picture.jpg").c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_FALSE(FileExists(Path("picture.jpg")));
}
