// What a window shows on the screen, for the picture capture: the client
// area in screen coordinates, the screen's size and depth, its hardware
// palette, and a copy of screen pixels. The defaults know no screen (every
// query fails), so the capture falls back to the window's own picture; the
// desktop program installs the real services (platform/qt).
#pragma once
#include <cstdint>

#include "platform/surface.h"
#include "platform/window.h"

// Rectangle in pixels; right and bottom exclusive.
struct ScreenRect {
  int left, top, right, bottom;
};

struct ScreenServices {
  // Client area of window in screen coordinates; 1 when known.
  int (*clientRect)(WindowHandle window, ScreenRect* rect);
  // Screen size in pixels (HORZRES, VERTRES); 1 when known.
  int (*screenSize)(int* width, int* height);
  // Bits per pixel of the display: 1, 4 or 8 on a palette display, else 16, 24 or 32.
  int (*displayBitsPerPixel)();
  // Hardware palette of a palette display: up to maxEntries colours into
  // entries; returns the palette size, or 0 or less without a palette.
  int (*displayPalette)(Colour* entries, int maxEntries);
  // Copies the screen rectangle (x, y, width, height), already clipped to
  // the screen, as shown for window: width * height values, top row first,
  // each 0xffRRGGBB (or a palette index on a palette display). 1 on success,
  // 0 when the screen cannot be read.
  int (*capturePixels)(WindowHandle window, int x, int y, int width, int height,
                       uint32_t* pixels);
  // Where the client area shows the picture's top left corner, in client
  // coordinates: (0, 0) unscrolled, negative when scrolled. 1 when known.
  int (*pictureOrigin)(WindowHandle window, int* x, int* y);
};

// Installs the services; members left nullptr keep the defaults.
void SetScreenServices(const ScreenServices& services);

int WindowClientRect(WindowHandle window, ScreenRect* rect);
int ScreenSize(int* width, int* height);
int DisplayBitsPerPixel();
int DisplayPalette(Colour* entries, int maxEntries);
int CaptureWindowPixels(WindowHandle window, int x, int y, int width, int height,
                        uint32_t* pixels);
// (0, 0) (and 0) when the services do not know it.
int WindowPictureOrigin(WindowHandle window, int* x, int* y);
