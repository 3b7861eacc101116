/*
 * Answers questions about a window's place, the screen's size and depth, and the pixels shown,
 * through plain functions handed over as one table. Until InstallQtScreenServices runs, none of
 * them is reachable from outside. Those that can fail return 1 on success and 0 on failure, and
 * write their outputs only on success.
 */
#include "platform/qt/screen_qt.h"

#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QWidget>

#include "platform/screen.h"

namespace {

// The handle must really be a QWidget*, since the cast is unchecked. A main window without a
// central widget counts as its own client area.
QWidget* ClientWidget(WindowHandle window) {
  auto* widget = static_cast<QWidget*>(window);
  if (auto* main = qobject_cast<QMainWindow*>(widget); main && main->centralWidget())
    return main->centralWidget();
  return widget;
}

int QtClientRect(WindowHandle window, ScreenRect* rect) {
  if (!window) return 0;
  QWidget* client = ClientWidget(window);
  // Right and bottom are exclusive: a 640 by 480 client at (100, 50) gives {100, 50, 740, 530}.
  QPoint topLeft = client->mapToGlobal(QPoint(0, 0));
  *rect = {topLeft.x(), topLeft.y(), topLeft.x() + client->width(), topLeft.y() + client->height()};
  return 1;
}

int QtScreenSize(int* width, int* height) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  *width = screen->geometry().width();
  *height = screen->geometry().height();
  return 1;
}

int QtDisplayBits() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 24;
}

int QtCapturePixels(WindowHandle window, int x, int y, int width, int height, uint32_t* pixels) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  // A refresh only asks for a repaint; paint now so that the screen shows
  // the current picture when it is read.
  if (window && QThread::currentThread() == qApp->thread()) ClientWidget(window)->repaint();
  QPixmap grab = screen->grabWindow(0, x, y, width, height);
  if (grab.isNull()) return 0;
  QImage image = grab.toImage().convertToFormat(QImage::Format_RGB32);
  // On a display with pixel ratio 2, a 100 by 50 request can arrive as 200 by 100, so it is
  // brought back to the size the caller's buffer has.
  if (image.width() != width || image.height() != height)
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (image.width() != width || image.height() != height) return 0;
  // Rows are packed without padding: at width 100, row 2, column 3 lands at index 203.
  for (int row = 0; row < height; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
    for (int column = 0; column < width; ++column)
      pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
          line[column] | 0xff000000u;
  }
  return 1;
}

// The client area is a scroll area whose widget shows the picture from its
// own top left corner.
int QtPictureOrigin(WindowHandle window, int* x, int* y) {
  if (!window) return 0;
  QWidget* client = ClientWidget(window);
  auto* area = qobject_cast<QScrollArea*>(client);
  if (!area || !area->widget()) return 0;
  // Scrolling makes this negative: without a frame, 30 pixels down gives y = -30.
  const QPoint origin = area->widget()->mapTo(client, QPoint(0, 0));
  *x = origin.x();
  *y = origin.y();
  return 1;
}

}  // namespace

void InstallQtScreenServices() {
  // Entries are matched by position, so their order matters.
  SetScreenServices({QtClientRect, QtScreenSize, QtDisplayBits, nullptr, QtCapturePixels, QtPictureOrigin});
}
