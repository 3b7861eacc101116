// The screen capture of a real window under an X server (Xvfb): the client
// area as shown, clipped to the screen, with what covers it. Run by
// run_on_xvfb.sh; on any other platform the tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/capture.h"
#include "export/picturefiles.h"
#include "platform/qt/screen_qt.h"
#include "tests/support/scratchdir.h"

namespace {

// Red changes in every column and green in every row, with no repeat within 256 of either, so a
// capture shifted by one pixel gives other colours. Pixel (30, 20) is (150, 60, 255): blue is 255
// because 3 + 2 is odd.
QColor PatternColour(int x, int y) { return QColor((x * 5) % 256, (y * 3) % 256, ((x / 10 + y / 10) % 2) * 255); }

// A client area that paints a pattern of its own coordinates.
class PatternView : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) {
        p.setPen(PatternColour(x, y));
        p.drawPoint(x, y);
      }
  }
};

// The rows lie bottom up and each pixel as blue, green, red: with a height of 60, y = 0 reads
// stored row 59. qRgb sets alpha to 255, as QColor::rgb() does, so the two compare directly.
QRgb DibPixel(const uint8_t* dib, int x, int y) {
  DibHeader h = ReadDibHeader(dib);
  const uint8_t* row = DibPixels(dib) + DibStride(h.width, 24) * static_cast<size_t>(h.height - 1 - y);
  return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

class ScreenCapture : public testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server (run by run_on_xvfb.sh)";
    InstallQtScreenServices();
    window_.setCentralWidget(new PatternView(&window_));
    // With no frame, the geometry set in ShowAt is the client area itself, and the lone central
    // widget fills it, so view coordinates equal window coordinates.
    window_.setWindowFlag(Qt::FramelessWindowHint);
  }
  void TearDown() override { SetScreenServices({}); }

  void ShowAt(int x, int y, int width, int height) {
    window_.setGeometry(x, y, width, height);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // Exposed does not mean painted: the event loop runs on for 100 ms so that the pattern can
    // reach the X screen before it is captured.
    QTest::qWait(100);
  }

  QMainWindow window_;
};

}  // namespace

TEST_F(ScreenCapture, ClientAreaAsShown) {
  ShowAt(100, 80, 120, 90);
  uint8_t* dib = CaptureClientArea(&window_);
  ASSERT_NE(dib, nullptr);
  DibHeader h = ReadDibHeader(dib);
  EXPECT_EQ(h.bitCount, 24);
  ASSERT_EQ(h.width, 120);
  ASSERT_EQ(h.height, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(DibPixel(dib, x, y), PatternColour(x, y).rgb()) << x << "," << y;
  FreeDib(dib);
}

TEST_F(ScreenCapture, OffTheScreenEdgesOnlyTheVisiblePart) {
  QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  ShowAt(-30, -20, 100, 80);
  // A window manager may refuse a position off the screen; the sizes below hold only at (-30,
  // -20).
  if (window_.mapToGlobal(QPoint(0, 0)) != QPoint(-30, -20)) GTEST_SKIP() << "the window was moved on screen";
  uint8_t* dib = CaptureClientArea(&window_);
  ASSERT_NE(dib, nullptr);
  DibHeader h = ReadDibHeader(dib);
  // 30 columns and 20 rows are cut off, so 100 x 80 becomes 70 x 60 and the first captured pixel
  // is the view's (30, 20).
  EXPECT_EQ(h.width, 70);
  EXPECT_EQ(h.height, 60);
  EXPECT_EQ(DibPixel(dib, 0, 0), PatternColour(30, 20).rgb());
  EXPECT_EQ(DibPixel(dib, 69, 59), PatternColour(99, 79).rgb());
  FreeDib(dib);

  ShowAt(screen.width() - 50, screen.height() - 40, 100, 80);
  dib = CaptureClientArea(&window_);
  ASSERT_NE(dib, nullptr);
  h = ReadDibHeader(dib);
  EXPECT_EQ(h.width, 50);
  EXPECT_EQ(h.height, 40);
  EXPECT_EQ(DibPixel(dib, 0, 0), PatternColour(0, 0).rgb());
  EXPECT_EQ(DibPixel(dib, 49, 39), PatternColour(49, 39).rgb());
  FreeDib(dib);
}

TEST_F(ScreenCapture, ACoveringWindowIsCaptured) {
  ShowAt(200, 200, 120, 90);
  QWidget cover;
  cover.setWindowFlag(Qt::FramelessWindowHint);
  cover.setAutoFillBackground(true);
  QPalette palette = cover.palette();
  palette.setColor(QPalette::Window, QColor(10, 200, 30));
  cover.setPalette(palette);
  // In the coordinates of the window at (200, 200) the cover starts at (60, 40) and reaches past
  // the right and bottom edges: (10, 10) stays clear, (80, 60) lies under it.
  cover.setGeometry(260, 240, 100, 100);
  cover.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  QTest::qWait(100);
  uint8_t* dib = CaptureClientArea(&window_);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibPixel(dib, 10, 10), PatternColour(10, 10).rgb());
  EXPECT_EQ(DibPixel(dib, 80, 60), qRgb(10, 200, 30));  // under the cover
  FreeDib(dib);
}

TEST_F(ScreenCapture, SavedBitmapHoldsTheScreen) {
  ShowAt(300, 100, 64, 48);
  std::string name = ScratchPath("screen_capture.bmp");
  ASSERT_EQ(SavePictureAs(&window_, name.c_str(), PictureBitmap), 1);
  QImage image(QString::fromStdString(name));
  ASSERT_EQ(image.size(), QSize(64, 48));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(image.pixel(x, y), PatternColour(x, y).rgb()) << x << "," << y;
  std::remove(name.c_str());
}

int main(int argc, char** argv) {
  // QApplication picks its platform when constructed, so the default must be set first. Offscreen
  // lets the program start without an X server; the fixture then skips its tests.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
