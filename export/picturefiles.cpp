#include "export/picturefiles.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "export/capture.h"
#include "export/svg.h"
#include "files/atomicsave.h"
#include "files/filenames.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/screen.h"

int gPictureFilterIndex = PictureMetafile;

namespace {

constexpr int kBitmapFileHeaderSize = 14;
constexpr size_t kBitmapPiece = 32767;  // bytes per write of a BMP file
constexpr uint32_t kTiffRowRequest = 65535;

// The box for a picture file that could not be created or written.
// The reason of a failed save: its own record, else what the library's
// failing call left in errno.
int SaveFailure(const AtomicSave& save, int error) { return save.error ? save.error : error; }

// The box for a picture file that could not be created or written, with
// the system's reason as its second line.
void ReportPictureWriteFailure(const char* name, int error) {
  char text[kFileNameSize + 160];
  std::snprintf(text, sizeof text, "Could not write the picture file %s%s%s", name,
                error ? "\n" : "", error ? std::strerror(error) : "");
  ShowMessageBox(gMainWindow, text, "WARNING", MbIconWarning);
}

void TiffBox(WindowHandle owner, const char* text, const std::string& detail = std::string()) {
  ShowMessageBoxDetail(owner, text, detail.c_str(), "TIFF Write Error", MbIconWarning);
}

// Writes size bytes in pieces of at most kBitmapPiece; 0 at the first
// piece that is not written completely.
int WritePieces(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t piece = size < kBitmapPiece ? size : kBitmapPiece;
    ssize_t written = write(fd, data, piece);
    if (written < 0 && errno == EINTR) continue;
    if (written != static_cast<ssize_t>(piece)) return 0;
    data += piece;
    size -= piece;
  }
  return 1;
}

// Client area size of window, the picture's size when the screen cannot tell.
void ClientSize(WindowHandle window, int* width, int* height) {
  ScreenRect client{};
  if (window && WindowClientRect(window, &client)) {
    *width = client.right - client.left;
    *height = client.bottom - client.top;
  } else if (gPicture) {
    *width = gPicture->Width();
    *height = gPicture->Height();
  } else {
    *width = gView.picWidth;
    *height = gView.picHeight;
  }
}

// The colour map of a palette capture: 2^bits entries per list, each DIB
// colour-table component times 256. 0 after a box.
int SetTiffColourMap(TIFF* tif, const uint8_t* dib, const DibHeader& header, WindowHandle owner) {
  size_t n = size_t{1} << header.bitCount;
  int available = DibColorCount(header);
  if (available <= 0) {
    TiffBox(nullptr, "SetDIBColorTable API Error");
    return 0;
  }
  auto* table = new (std::nothrow) uint8_t[4 * n]();
  if (!table) {
    TiffBox(nullptr, "Could not allocate memory for color table");
    return 0;
  }
  size_t copied = static_cast<size_t>(available) < n ? static_cast<size_t>(available) : n;
  std::memcpy(table, dib + kDibHeaderSize, 4 * copied);  // entries beyond the table stay black
  auto* lists = new (std::nothrow) uint16_t[3 * n];
  if (!lists) {
    delete[] table;
    TiffBox(owner, "Could not allocate memory to store palette");
    return 0;
  }
  uint16_t* red = lists;
  uint16_t* green = lists + n;
  uint16_t* blue = lists + 2 * n;
  for (size_t i = 0; i < n; ++i) {
    blue[i] = static_cast<uint16_t>(table[4 * i] * 256);
    green[i] = static_cast<uint16_t>(table[4 * i + 1] * 256);
    red[i] = static_cast<uint16_t>(table[4 * i + 2] * 256);
  }
  TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
  delete[] lists;
  delete[] table;
  return 1;
}

// Writes the rows top first, one strip of rowsPerStrip rows at a time. 0
// after a box.
int WriteTiffStrips(TIFF* tif, const uint8_t* dib, const DibHeader& header, uint32_t rowsPerStrip,
                    WindowHandle owner, const char* name) {
  int palette = header.bitCount <= 8;
  size_t scanline = static_cast<size_t>(TIFFScanlineSize(tif));
  size_t stride = (scanline + 3) / 4 * 4;
  size_t stripBytes = static_cast<size_t>(TIFFStripSize(tif));
  auto* buffer = static_cast<uint8_t*>(std::malloc(stripBytes));
  if (!buffer) {
    TIFFClose(tif);
    TiffBox(owner, "Could not allocate memory for buffer");
    return 0;
  }
  // The last row stored in the DIB is the top row of the picture.
  const uint8_t* source = DibPixels(dib) + stride * static_cast<size_t>(header.height - 1);
  uint32_t remaining = static_cast<uint32_t>(header.height);
  for (uint32_t strip = 0; remaining > 0; ++strip) {
    uint32_t rows = remaining < rowsPerStrip ? remaining : rowsPerStrip;
    for (uint32_t j = 0; j < rows; ++j) {
      uint8_t* target = buffer + j * scanline;
      if (palette) {
        std::memcpy(target, source, scanline);
      } else {
        for (int p = 0; p < header.width; ++p) {  // blue, green, red to red, green, blue
          target[3 * p] = source[3 * p + 2];
          target[3 * p + 1] = source[3 * p + 1];
          target[3 * p + 2] = source[3 * p];
        }
      }
      source -= stride;
    }
    remaining -= rows;
    if (TIFFWriteEncodedStrip(tif, strip, buffer, static_cast<tmsize_t>(rows * scanline)) < 0) {
      int error = errno;
      std::free(buffer);
      TIFFClose(tif);
      TiffBox(owner, "Error Writing to TIFF File", PathAndReason(name, error));
      return 0;
    }
  }
  std::free(buffer);
  // The directory reaches the file only when it is flushed: a full disk
  // shows here, and TIFFClose alone would hide it.
  int flushed = TIFFFlush(tif);
  int error = errno;
  TIFFClose(tif);
  if (!flushed) {
    TiffBox(owner, "Error Writing to TIFF File", PathAndReason(name, error));
    return 0;
  }
  return 1;
}

// RenderSection into a vector surface. It refreshes gView's transform,
// which the live plot of a run reads under gPictureLock: hold it too (and
// give way to the run's steps meanwhile).
void RenderVector(DrawSurface& surface) { RenderSectionLocked(surface); }

}  // namespace

MetafileFrame PictureFrame(int width, int height) {
  return MetafileFrameOf(0, 0, width, height, MetafileReferenceDevice());
}

int WriteDibAsBitmap(const uint8_t* dib, const char* name) {
  DibHeader header = ReadDibHeader(dib);
  size_t dibSize = DibBlockSize(header);
  uint32_t offset = static_cast<uint32_t>(kBitmapFileHeaderSize + kDibHeaderSize +
                                          DibColorTableSize(header));
  uint32_t fileSize = static_cast<uint32_t>(kBitmapFileHeaderSize + dibSize);
  uint8_t fileHeader[kBitmapFileHeaderSize] = {'B', 'M'};
  for (int i = 0; i < 4; ++i) {
    fileHeader[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
    fileHeader[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  SetCursorShape(CursorWait);
  AtomicSave save;
  FILE* file = BeginAtomicSave(save, name, "wb");
  if (!file) {
    ShowMessageBoxDetail(nullptr, "OpenFile() failed!", PathAndReason(name, save.error).c_str(),
                         nullptr, MbOk);
    SetCursorShape(CursorArrow);
    return 0;
  }
  // Pieces straight to the descriptor; the stream holds nothing.
  int fd = save.fd;
  int written = WritePieces(fd, fileHeader, sizeof fileHeader) && WritePieces(fd, dib, dibSize);
  int error = written ? 0 : errno ? errno : ENOSPC;  // a short write is a full disk
  written = written ? CommitAtomicSave(save) : 0;
  SetCursorShape(CursorArrow);
  if (!written) ReportPictureWriteFailure(name, SaveFailure(save, error));
  return written;
}

int WriteBitmapFile(WindowHandle window, const char* name) {
  uint8_t* dib = CaptureClientArea(window);
  if (!dib) {
    ShowMessageBox(nullptr, "Error - could not write bmp\n\n\n", "Exit", MbIconWarning | MbYesNo);
    return 0;
  }
  int written = WriteDibAsBitmap(dib, name);
  FreeDib(dib);
  return written;
}

int WriteDibAsTiff(const uint8_t* dib, const char* name, WindowHandle owner) {
  DibHeader header = ReadDibHeader(dib);
  int palette = header.bitCount <= 8;
  AtomicSave save;
  errno = 0;
  TIFF* tif = BeginAtomicSavePath(save, name) ? TIFFOpen(AtomicSaveWritePath(save), "w") : nullptr;
  if (!tif) {
    int error = SaveFailure(save, errno);
    char text[kFileNameSize + 32];
    std::snprintf(text, sizeof text, "Failed to open %s", name);
    TiffBox(nullptr, text, PathAndReason(name, error));
    return 0;
  }
  int samples = palette ? 1 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(header.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(header.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, header.bitCount / samples);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, kTiffRowRequest);
  if (rowsPerStrip == kTiffRowRequest) rowsPerStrip = 1;
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // A palette image is stored as palette indices, which RGB would misname;
  // horizontal differencing works on whole bytes only, so 1- and 4-bit
  // indices are stored without it.
  int predictor = !palette || header.bitCount == 8 ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE;
  TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
  if (palette && !SetTiffColourMap(tif, dib, header, owner)) {
    TIFFClose(tif);
    return 0;
  }
  if (!WriteTiffStrips(tif, dib, header, rowsPerStrip, owner, name)) return 0;
  if (!CommitAtomicSave(save)) {
    TiffBox(owner, "Error Writing to TIFF File", PathAndReason(name, save.error));
    return 0;
  }
  return 1;
}

int WriteTiffFile(WindowHandle window, const char* name) {
  uint8_t* dib = CaptureClientArea(window);
  if (!dib) {
    TiffBox(nullptr, "Error - could not capture the window");
    return 0;
  }
  int written = WriteDibAsTiff(dib, name, window);
  FreeDib(dib);
  return written;
}

namespace {

// A vector picture saved atomically: create(path) opens its surface on the
// temporary file (nullptr when it cannot), drawOf gives the surface to draw
// on and close ends the file (0 when that failed).
template <typename Surface, typename Create>
int WriteVectorFile(const char* name, Create create, DrawSurface& (*drawOf)(Surface*), int (*close)(Surface*)) {
  AtomicSave save;
  Surface* surface = BeginAtomicSavePath(save, name) ? create(AtomicSaveWritePath(save)) : nullptr;
  if (!surface) {
    ReportPictureWriteFailure(name, SaveFailure(save, errno));
    return 0;
  }
  errno = 0;
  RenderVector(drawOf(surface));
  if (!close(surface) || !CommitAtomicSave(save)) {
    ReportPictureWriteFailure(name, SaveFailure(save, errno));
    return 0;
  }
  return 1;
}

}  // namespace

int WriteMetafile(const char* name, const MetafileFrame& frame) {
  return WriteVectorFile<MetafileSurface>(
      name, [&frame](const char* path) { return CreateMetafileSurface(path, frame); }, MetafileDrawSurface,
      CloseMetafileSurface);
}

int WriteSvgFile(const char* name, int width, int height) {
  return WriteVectorFile<SvgSurface>(
      name, [=](const char* path) { return CreateSvgSurface(path, width, height); }, SvgDrawSurface,
      CloseSvgSurface);
}

int WritePngFile(const char* name) {
  int written = 0;
  AtomicSave save;
  if (gPicture && BeginAtomicSavePath(save, name)) {
    std::lock_guard<std::mutex> hold(gPictureLock);
    gPicture->Flush();
    SetCursorShape(CursorWait);
    errno = 0;
    written = gPicture->SaveImage(AtomicSaveWritePath(save)) && CommitAtomicSave(save);
    SetCursorShape(CursorArrow);
  }
  if (!written) ReportPictureWriteFailure(name, gPicture ? SaveFailure(save, errno) : 0);
  return written;
}

void SavePicture(WindowHandle window) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  MetafileFrame frame = PictureFrame(width, height);

  if (!ChooseFileToSave(window, "Save Picture",
                        {{"Windows Metafile (*.wmf)", "*.wmf"},
                         {"Windows Bitmap (*.bmp)", "*.bmp"},
                         {"Tiff (*.tiff)", "*.tif"},
                         {"PNG image (*.png)", "*.png"},
                         {"SVG drawing (*.svg)", "*.svg"}},
                        gPictureFileName, "GetOpenFileName returned Error #", &gPictureFilterIndex))
    return;
  WritePictureFile(window, gPictureFileName, gPictureFilterIndex, frame, width, height);
}

int WritePictureFile(WindowHandle window, const char* name, int type, const MetafileFrame& frame,
                     int width, int height) {
  switch (type) {
    case PictureMetafile:
      return WriteMetafile(name, frame);
    case PictureBitmap:
      RefreshPicture();
      return WriteBitmapFile(window, name);
    case PictureTiff:
      RefreshPicture();
      return WriteTiffFile(window, name);
    case PicturePng:
      RefreshPicture();
      return WritePngFile(name);
    case PictureSvg:
      return WriteSvgFile(name, width, height);
    default:
      return 0;
  }
}

int SavePictureAs(WindowHandle window, const char* name, int type) {
  int width = 0, height = 0;
  ClientSize(window, &width, &height);
  return WritePictureFile(window, name, type, PictureFrame(width, height), width, height);
}
