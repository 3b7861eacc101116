// Qt realisation of the screen services of platform/screen.h: a window's
// client area is its QWidget (a QMainWindow's central widget), the screen
// is the primary screen, and pixels come from QScreen::grabWindow. Under the
// offscreen platform there is no screen to read, so the capture falls back
// to the window's own picture.
#pragma once

void InstallQtScreenServices();
