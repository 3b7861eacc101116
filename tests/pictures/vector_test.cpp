// The metafile and SVG surfaces, drawn with a fixed script and read back
// by emf2svg and rsvg; the rendered pixels are checked with Qt's reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>

#include "export/emf.h"
#include "export/picturefiles.h"
#include "export/svg.h"
#include "tests/pictures/tools.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

// Two filled cells (solid red, blue hatch), a time line, a well, an
// outlined box and two aligned texts.
void DrawScript(DrawSurface& s) {
  s.FillRect(0, 0, kWidth, kHeight, kWhiteBrush);
  s.SelectPen(kNullPen);
  s.SelectBrush({BrushSolid, MakeRgb(255, 0, 0)});
  PointI red[] = {{20, 20}, {80, 20}, {80, 60}, {20, 60}};
  s.Polygon(red, 4);
  s.SelectBrush({BrushHatchBDiag, MakeRgb(0, 0, 255)});
  PointI hatch[] = {{100, 20}, {160, 20}, {160, 60}, {100, 60}};
  s.Polygon(hatch, 4);
  s.SelectPen(kBlackPen);
  PointI line[] = {{10, 100}, {190, 100}};
  s.Polyline(line, 2);
  s.SelectPen({PenSolid, 2, MakeRgb(0, 128, 0)});
  s.MoveTo(50, 70);
  s.LineTo(50, 140);
  s.SelectPen(kBlackPen);
  s.SelectBrush(kWhiteBrush);
  s.Rectangle(120, 70, 180, 95);
  s.SelectFont({"Arial", 18});
  s.SetTextColour(MakeRgb(0, 0, 0));
  s.SetBackground(MakeRgb(255, 255, 255), 0);
  s.SetTextAlign(AlignCentre | AlignTop);
  s.TextOut(100, 110, "Grain size");
  s.SetTextAlign(AlignRight | AlignBottom);
  s.TextOut(195, 148, "Time 0 & <1>");
}

int Red(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }
int Green(const QImage& image, int x, int y) { return qGreen(image.pixel(x, y)); }
int Blue(const QImage& image, int x, int y) { return qBlue(image.pixel(x, y)); }

// Dark pixels in the box (left, top) - (right, bottom).
int DarkPixels(const QImage& image, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}

// Renders an SVG file to a PNG of kWidth x kHeight and loads it.
QImage RenderSvg(const std::string& svg) {
  std::string rsvg = FindTool("rsvg-convert");
  std::string png = svg + ".png";
  int status = -1;
  RunCommand("'" + rsvg + "' -w " + std::to_string(kWidth) + " -h " + std::to_string(kHeight) +
                 " -b white -o '" + png + "' '" + svg + "'",
             &status);
  QImage image(QString::fromStdString(png));
  EXPECT_EQ(status, 0);
  return image.convertToFormat(QImage::Format_RGB32);
}

// What the script looks like, wherever it was drawn.
void ExpectScriptPixels(const QImage& image) {
  ASSERT_EQ(image.width(), kWidth);
  ASSERT_EQ(image.height(), kHeight);
  EXPECT_EQ(image.pixel(50, 40), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  // The hatch cell holds blue (lines or the solid fill of a reader that
  // drops hatches), never red.
  int blue = 0;
  for (int x = 105; x < 155; ++x) blue += Blue(image, x, 40) > 200 && Red(image, x, 40) < 100;
  EXPECT_GT(blue, 0);
  EXPECT_LT(qGray(image.pixel(100, 100)), 100);                          // time line
  EXPECT_GT(Green(image, 50, 120), 100);                                 // well
  EXPECT_LT(Red(image, 50, 120), 100);
  EXPECT_GT(DarkPixels(image, 60, 108, 140, 132), 20);                   // "Grain size"
  EXPECT_GT(DarkPixels(image, 100, 128, 198, 150), 20);                  // "Time 0 & <1>"
}

}  // namespace

TEST(VectorSurfaces, MetafileReadsBackWithItsShapesAndTexts) {
  std::string folder = TempFolder("metafile");
  std::string emf = folder + "/script.emf";
  MetafileSurface* metafile = CreateMetafileSurface(emf.c_str(), PictureFrame(kWidth, kHeight));
  ASSERT_NE(metafile, nullptr);
  DrawScript(MetafileDrawSurface(metafile));
  ASSERT_EQ(CloseMetafileSurface(metafile), 1);

  std::string conv = FindTool("emf2svg-conv");
  if (conv.empty()) GTEST_SKIP() << "emf2svg-conv (emf2svg) is not installed";
  std::string svg = folder + "/script.svg";
  int status = -1;
  RunCommand("'" + conv + "' -i '" + emf + "' -o '" + svg + "'", &status);
  ASSERT_EQ(status, 0);
  std::string text = ReadFileText(svg);
  EXPECT_NE(text.find("Grain size"), std::string::npos);
  EXPECT_NE(text.find("Time 0 & <1>"), std::string::npos);  // emf2svg writes it as CDATA
  long shapes = CountTags(text, "path") + CountTags(text, "polygon") + CountTags(text, "rect");
  EXPECT_GE(shapes, 4) << text;
  if (FindTool("rsvg-convert").empty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  ExpectScriptPixels(RenderSvg(svg));
}

TEST(VectorSurfaces, SvgDrawingRendersLikeThePicture) {
  std::string folder = TempFolder("svg");
  std::string svg = folder + "/script.svg";
  SvgSurface* surface = CreateSvgSurface(svg.c_str(), kWidth, kHeight);
  ASSERT_NE(surface, nullptr);
  DrawScript(SvgDrawSurface(surface));
  ASSERT_EQ(CloseSvgSurface(surface), 1);
  std::string text = ReadFileText(svg);
  EXPECT_NE(text.find("Time 0 &amp; &lt;1&gt;"), std::string::npos);
  if (FindTool("rsvg-convert").empty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  QImage image = RenderSvg(svg);
  ExpectScriptPixels(image);
  // Pixel rules: the red cell covers columns 20 .. 79 and rows 20 .. 59; the
  // 1-pixel time line covers row 100 only.
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(79, 59), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(80, 40), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(19, 40), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(100, 99), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(100, 101), qRgb(255, 255, 255));
}

TEST(VectorSurfaces, FullDiskIsAFailedWrite) {
  // Enough records that the writes reach the disk before the end.
  std::string full = TempFolder("full") + "/full";
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  MetafileSurface* metafile = CreateMetafileSurface(full.c_str(), PictureFrame(kWidth, kHeight));
  ASSERT_NE(metafile, nullptr);
  SvgSurface* svg = CreateSvgSurface(full.c_str(), kWidth, kHeight);
  ASSERT_NE(svg, nullptr);
  for (int i = 0; i < 2000; ++i) {
    DrawScript(MetafileDrawSurface(metafile));
    DrawScript(SvgDrawSurface(svg));
  }
  EXPECT_EQ(CloseMetafileSurface(metafile), 0);
  EXPECT_EQ(CloseSvgSurface(svg), 0);
}

TEST(VectorSurfaces, MissingFolderGivesNoSurface) {
  EXPECT_EQ(CreateMetafileSurface("/no-such-folder/x.emf", PictureFrame(10, 10)), nullptr);
  EXPECT_EQ(CreateSvgSurface("/no-such-folder/x.svg", 10, 10), nullptr);
}
