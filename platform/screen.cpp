/*
 * Routes each screen query through one table of function pointers, which starts with defaults that
 * report failure or a plain 24-bit display. SetScreenServices swaps in other functions and fills
 * every null member with its default, so the query functions call through the table without a null
 * test. The table has no lock, so services belong in place before other threads ask.
 */
#include "platform/screen.h"

namespace {

int NoClientRect(WindowHandle, ScreenRect*) { return 0; }
int NoScreenSize(int*, int*) { return 0; }
int TrueColourDisplay() { return 24; }
int NoPalette(Colour*, int) { return 0; }
int NoPixels(WindowHandle, int, int, int, int, uint32_t*) { return 0; }
int NoOrigin(WindowHandle, int* x, int* y) {
  *x = *y = 0;
  return 0;
}

ScreenServices gScreen{NoClientRect, NoScreenSize, TrueColourDisplay, NoPalette, NoPixels, NoOrigin};

}  // namespace

// A null member also undoes a service set by an earlier call.
void SetScreenServices(const ScreenServices& services) {
  gScreen.clientRect = services.clientRect ? services.clientRect : NoClientRect;
  gScreen.screenSize = services.screenSize ? services.screenSize : NoScreenSize;
  gScreen.displayBitsPerPixel =
      services.displayBitsPerPixel ? services.displayBitsPerPixel : TrueColourDisplay;
  gScreen.displayPalette = services.displayPalette ? services.displayPalette : NoPalette;
  gScreen.capturePixels = services.capturePixels ? services.capturePixels : NoPixels;
  gScreen.pictureOrigin = services.pictureOrigin ? services.pictureOrigin : NoOrigin;
}

int WindowClientRect(WindowHandle window, ScreenRect* rect) {
  return gScreen.clientRect(window, rect);
}
int ScreenSize(int* width, int* height) { return gScreen.screenSize(width, height); }
int DisplayBitsPerPixel() { return gScreen.displayBitsPerPixel(); }
int DisplayPalette(Colour* entries, int maxEntries) {
  return gScreen.displayPalette(entries, maxEntries);
}
int CaptureWindowPixels(WindowHandle window, int x, int y, int width, int height,
                        uint32_t* pixels) {
  return gScreen.capturePixels(window, x, y, width, height, pixels);
}
int WindowPictureOrigin(WindowHandle window, int* x, int* y) {
  *x = *y = 0;
  // Both are zeroed first, so a service that returns 0 and leaves them untouched still gives (0,
  // 0).
  return gScreen.pictureOrigin(window, x, y);
}
