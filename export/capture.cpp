#include "export/capture.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "display/colours.h"
#include "platform/msgbox.h"

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The DIB depth for a device depth: 1, 4, 8, or 24 for anything deeper.
int DibDepth(int bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  return 24;
}

// A zero-filled block with header for width x height at depth bits, or
// nullptr when it would not fit the header's 32-bit fields or memory.
uint8_t* AllocateDib(int width, int height, int bits) {
  if (width <= 0 || height <= 0) return nullptr;
  size_t stride = DibStride(width, bits);
  size_t image = stride * static_cast<size_t>(height);
  if (image / stride != static_cast<size_t>(height) || image > static_cast<size_t>(INT32_MAX))
    return nullptr;
  DibHeader header{kDibHeaderSize, width, height, 1, static_cast<uint16_t>(bits), 0,
                   static_cast<uint32_t>(image), 0, 0, 0, 0};
  auto* dib = static_cast<uint8_t*>(std::calloc(DibBlockSize(header), 1));
  if (!dib) return nullptr;
  WriteDibHeader(dib, header);
  return dib;
}

uint8_t* RowOf(uint8_t* dib, const DibHeader& header, int pictureRow) {
  // Rows are stored bottom first: picture row y is stored row height-1-y.
  size_t stored = static_cast<size_t>(header.height - 1 - pictureRow);
  return dib + kDibHeaderSize + DibColorTableSize(header) +
         stored * DibStride(header.width, header.bitCount);
}

void PutPixel24(uint8_t* row, int x, uint32_t argb) {
  row[3 * x] = static_cast<uint8_t>(argb);             // blue
  row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);    // green
  row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);   // red
}

// Palette index at depth bits, the leftmost pixel in the high bits.
void PutIndex(uint8_t* row, int x, int bits, uint32_t index) {
  int perByte = 8 / bits;
  int shift = 8 - bits * (x % perByte + 1);
  uint8_t mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
  uint8_t& byte = row[x / perByte];
  byte = static_cast<uint8_t>((byte & ~mask) | ((index << shift) & mask));
}

// Clips rect to the screen: a negative left or top becomes 0; when the
// screen's size is known, a right or bottom edge beyond it the screen's edge.
ScreenRect ClipToScreen(ScreenRect rect) {
  if (rect.left < 0) rect.left = 0;
  if (rect.top < 0) rect.top = 0;
  int screenWidth = 0, screenHeight = 0;
  if (!ScreenSize(&screenWidth, &screenHeight)) return rect;
  if (rect.right > screenWidth) rect.right = screenWidth;
  if (rect.bottom > screenHeight) rect.bottom = screenHeight;
  return rect;
}

// One axis of the part of the picture a client area shows: from `first`,
// `length` pixels, for a client of `client` pixels showing the picture's
// first pixel at `origin` (negative when scrolled).
void VisibleSpan(int origin, int client, int picture, int* first, int* length) {
  *first = origin < 0 ? -origin : 0;
  const int start = origin > 0 ? origin : 0;  // where the picture begins in the client
  const int shown = client - start, left = picture - *first;
  *length = shown < left ? shown : left;
}

// The window's own rendering: the part of gPicture the client area of
// width x height shows, from where the window (scrolled or not) shows the
// picture's corner.
uint8_t* CaptureFromPicture(WindowHandle window, int width, int height) {
  if (!gPicture) return nullptr;
  int originX = 0, originY = 0;
  WindowPictureOrigin(window, &originX, &originY);
  std::lock_guard<std::mutex> hold(gPictureLock);
  gPicture->Flush();
  int left = 0, top = 0;
  VisibleSpan(originX, width, gPicture->Width(), &left, &width);
  VisibleSpan(originY, height, gPicture->Height(), &top, &height);
  return DibFromPicture(*gPicture, left, top, width, height);
}

}  // namespace

DibHeader ReadDibHeader(const uint8_t* dib) {
  DibHeader h{};
  h.size = static_cast<int32_t>(Get32(dib));
  h.width = static_cast<int32_t>(Get32(dib + 4));
  h.height = static_cast<int32_t>(Get32(dib + 8));
  h.planes = Get16(dib + 12);
  h.bitCount = Get16(dib + 14);
  h.compression = Get32(dib + 16);
  h.sizeImage = Get32(dib + 20);
  h.xPelsPerMeter = static_cast<int32_t>(Get32(dib + 24));
  h.yPelsPerMeter = static_cast<int32_t>(Get32(dib + 28));
  h.clrUsed = Get32(dib + 32);
  h.clrImportant = Get32(dib + 36);
  return h;
}

void WriteDibHeader(uint8_t* dib, const DibHeader& h) {
  Put32(dib, static_cast<uint32_t>(h.size));
  Put32(dib + 4, static_cast<uint32_t>(h.width));
  Put32(dib + 8, static_cast<uint32_t>(h.height));
  Put16(dib + 12, h.planes);
  Put16(dib + 14, h.bitCount);
  Put32(dib + 16, h.compression);
  Put32(dib + 20, h.sizeImage);
  Put32(dib + 24, static_cast<uint32_t>(h.xPelsPerMeter));
  Put32(dib + 28, static_cast<uint32_t>(h.yPelsPerMeter));
  Put32(dib + 32, h.clrUsed);
  Put32(dib + 36, h.clrImportant);
}

int DibColorCount(const DibHeader& header) {
  if (header.clrUsed != 0) return static_cast<int>(header.clrUsed);
  switch (header.bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int DibColorTableSize(const DibHeader& header) { return 4 * DibColorCount(header); }

size_t DibStride(int width, int bitsPerPixel) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
}

size_t DibBlockSize(const DibHeader& header) {
  return kDibHeaderSize + static_cast<size_t>(DibColorTableSize(header)) + header.sizeImage;
}

const uint8_t* DibPixels(const uint8_t* dib) {
  return dib + kDibHeaderSize + DibColorTableSize(ReadDibHeader(dib));
}

void FreeDib(uint8_t* dib) { std::free(dib); }

void DeleteScreenBitmap(ScreenBitmap* bitmap) {
  if (!bitmap) return;
  delete[] bitmap->pixels;
  delete bitmap;
}

void DeletePalette(LogicalPalette* palette) {
  if (!palette) return;
  delete[] palette->colours;
  delete palette;
}

uint8_t* CaptureClientArea(WindowHandle window) {
  if (!window) return nullptr;
  ScreenRect client{};
  if (!WindowClientRect(window, &client)) {
    // No screen to ask: the window shows the whole picture.
    return gPicture ? CaptureFromPicture(nullptr, gPicture->Width(), gPicture->Height()) : nullptr;
  }
  int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return nullptr;
  ScreenRect visible = ClipToScreen(client);
  if (visible.right <= visible.left || visible.bottom <= visible.top) return nullptr;
  ScreenBitmap* bitmap = CaptureScreenRect(window, client);
  if (!bitmap) return CaptureFromPicture(window, width, height);  // the screen cannot be read
  LogicalPalette* palette = MakeSystemPalette();
  uint8_t* dib = BitmapToDib(bitmap, palette);
  DeleteScreenBitmap(bitmap);
  DeletePalette(palette);
  return dib;
}

ScreenBitmap* CaptureScreenRect(WindowHandle window, ScreenRect rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
  rect = ClipToScreen(rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return nullptr;  // wholly off the screen
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* pixels = new (std::nothrow) uint32_t[count];
  if (!pixels) return nullptr;
  if (!CaptureWindowPixels(window, rect.left, rect.top, width, height, pixels)) {
    delete[] pixels;
    return nullptr;
  }
  auto* bitmap = new (std::nothrow) ScreenBitmap{width, height, DisplayBitsPerPixel(), pixels};
  if (!bitmap) delete[] pixels;
  return bitmap;
}

int DisplayPaletteSize() { return DisplayPalette(nullptr, 0); }

LogicalPalette* MakeSystemPalette() {
  int n = DisplayPaletteSize();
  if (n <= 0) return nullptr;  // no palette on this display
  auto* colours = new (std::nothrow) Colour[static_cast<size_t>(n)]();
  auto* palette = colours ? new (std::nothrow) LogicalPalette{n, colours} : nullptr;
  if (!palette) {
    delete[] colours;
    ShowMessageBox(nullptr, "Error - could not create palette\n\n\n", "Exit",
                   MbIconWarning | MbYesNo);
    return nullptr;
  }
  // Entry i stands for hardware index i: take the colour the display shows for it.
  DisplayPalette(colours, n);
  return palette;
}

uint8_t* BitmapToDib(const ScreenBitmap* bitmap, const LogicalPalette* palette) {
  if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  int bits = DibDepth(bitmap->bitsPerPixel);
  uint8_t* dib = AllocateDib(bitmap->width, bitmap->height, bits);
  if (!dib) return nullptr;
  DibHeader header = ReadDibHeader(dib);
  if (bits <= 8 && palette) {
    uint8_t* table = dib + kDibHeaderSize;
    int count = DibColorCount(header) < palette->count ? DibColorCount(header) : palette->count;
    for (int i = 0; i < count; ++i) {
      table[4 * i] = static_cast<uint8_t>(BlueOf(palette->colours[i]));
      table[4 * i + 1] = static_cast<uint8_t>(GreenOf(palette->colours[i]));
      table[4 * i + 2] = static_cast<uint8_t>(RedOf(palette->colours[i]));
    }
  }
  for (int y = 0; y < bitmap->height; ++y) {
    uint8_t* row = RowOf(dib, header, y);
    const uint32_t* source = bitmap->pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmap->width);
    for (int x = 0; x < bitmap->width; ++x) {
      if (bits == 24)
        PutPixel24(row, x, source[x]);
      else
        PutIndex(row, x, bits, source[x]);
    }
  }
  return dib;
}

uint8_t* DibFromPicture(const PictureSurface& picture, int left, int top, int width, int height) {
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > picture.Width() ||
      top + height > picture.Height())
    return nullptr;
  uint8_t* dib = AllocateDib(width, height, 24);
  if (!dib) return nullptr;
  DibHeader header = ReadDibHeader(dib);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = RowOf(dib, header, y);
    const uint32_t* source = picture.ScanLine(top + y) + left;
    for (int x = 0; x < width; ++x) PutPixel24(row, x, source[x]);
  }
  return dib;
}
