// Window capture: the client area of a window as shown on the screen, as a
// packed device-independent bitmap (DIB) in one block: the 40-byte header,
// the colour table, then the pixel rows, bottom row first, each row padded
// with zeros to a multiple of 4 bytes. 24 bits per pixel (blue, green, red)
// on a true-colour display; 1, 4 or 8 bits with the hardware palette as the
// colour table on a palette display. When the screen cannot be read (no
// screen services, the offscreen platform, a grab that returns nothing) the
// capture takes the window's own rendering: the part of gPicture its client
// area shows, however far the window is scrolled.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/window.h"

constexpr int kDibHeaderSize = 40;  // bytes of the bitmap header

// The bitmap header, as stored little-endian at the start of a DIB.
struct DibHeader {
  int32_t size;           // 40
  int32_t width;          // pixels
  int32_t height;         // pixels; positive: bottom row first
  uint16_t planes;        // 1
  uint16_t bitCount;      // 1, 4, 8 or 24
  uint32_t compression;   // 0, uncompressed
  uint32_t sizeImage;     // stride * height bytes
  int32_t xPelsPerMeter;  // 0
  int32_t yPelsPerMeter;  // 0
  uint32_t clrUsed;       // 0: the depth's full table
  uint32_t clrImportant;  // 0
};

// A device-dependent copy of screen pixels, top row first: 0xffRRGGBB at
// more than 8 bits per pixel, palette indices at 8 or fewer.
struct ScreenBitmap {
  int width, height;
  int bitsPerPixel;
  uint32_t* pixels;
};

// A palette whose entry i stands for hardware palette index i; colours
// holds the colour the display shows for that index.
struct LogicalPalette {
  int count;
  Colour* colours;
};

// The captured client area of window, or nullptr (no window, empty or
// wholly off-screen client area, no memory). Release with FreeDib.
uint8_t* CaptureClientArea(WindowHandle window);
// Screen pixels of rect (screen coordinates, right and bottom exclusive),
// clipped to the screen; nullptr when empty or unreadable.
ScreenBitmap* CaptureScreenRect(WindowHandle window, ScreenRect rect);
// The display's palette, nullptr on a true-colour display or after a box.
LogicalPalette* MakeSystemPalette();
// Palette entries of the display; 0 or less without a palette.
int DisplayPaletteSize();
// The DIB of bitmap, the colour table from palette (which may be nullptr).
uint8_t* BitmapToDib(const ScreenBitmap* bitmap, const LogicalPalette* palette);
// A 24-bit DIB of the width x height pixels of picture starting at (left, top).
uint8_t* DibFromPicture(const PictureSurface& picture, int left, int top, int width, int height);

void DeleteScreenBitmap(ScreenBitmap* bitmap);
void DeletePalette(LogicalPalette* palette);
void FreeDib(uint8_t* dib);

// Header access; the block is little-endian whatever the host.
DibHeader ReadDibHeader(const uint8_t* dib);
void WriteDibHeader(uint8_t* dib, const DibHeader& header);
// Colours in the table: clrUsed when not 0, else 2, 16 or 256 for 1, 4 or
// 8 bits per pixel and 0 for any other depth.
int DibColorCount(const DibHeader& header);
int DibColorTableSize(const DibHeader& header);  // bytes, 4 per colour
size_t DibStride(int width, int bitsPerPixel);    // bytes per row, multiple of 4
// Bytes of the whole block: header, colour table and rows.
size_t DibBlockSize(const DibHeader& header);
// Start of the pixel rows (the bottom row of the picture).
const uint8_t* DibPixels(const uint8_t* dib);
