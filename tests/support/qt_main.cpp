// main() for GoogleTest binaries that paint text or pictures: Qt needs a
// QGuiApplication for fonts, on the offscreen platform unless told otherwise,
// and pictures come from the Qt picture surface.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "platform/qt/picture_qt.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  InstallQtPictureSurface();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
