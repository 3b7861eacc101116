// Picture files: the "&Save Picture as..." command and its writers. The
// metafile and the SVG drawing are recorded by rendering the section once
// more into a vector surface; the BMP and TIFF files hold the client area
// as shown on the screen (export/capture.h); the PNG file holds gPicture.
#pragma once
#include <cstdint>

#include "export/emf.h"
#include "platform/window.h"

// File types of the picture dialog, numbered as the dialog lists them.
enum PictureFileType {
  PictureMetafile = 1,
  PictureBitmap = 2,
  PictureTiff = 3,
  PicturePng = 4,
  PictureSvg = 5,
};

// The type last chosen in the dialog, PictureMetafile at start-up; the name
// last chosen is gPictureFileName (files/filenames.h).
extern int gPictureFilterIndex;

// The command (only while the model arrays are allocated): dialog, then the
// file of the chosen type. A cancel writes and shows nothing.
void SavePicture(WindowHandle window);

// What the command writes once a name is chosen: the file of type
// (PictureFileType) for a window whose client area is width x height pixels,
// frame its metafile frame. 1 when written, else 0 (after a box, or for an
// unknown type).
int WritePictureFile(WindowHandle window, const char* name, int type, const MetafileFrame& frame,
                     int width, int height);
// The command without its dialog, for scripted runs of the desktop program:
// the file of type for window as the command would write it.
int SavePictureAs(WindowHandle window, const char* name, int type);

// Captures the client area of window and writes it as a BMP or TIFF file.
// 1 when the file was written completely, else 0 after a box.
int WriteBitmapFile(WindowHandle window, const char* name);
int WriteTiffFile(WindowHandle window, const char* name);

// The same files from a DIB already captured (export/capture.h); owner owns
// the boxes of the TIFF writer that belong to the foreground window.
int WriteDibAsBitmap(const uint8_t* dib, const char* name);
int WriteDibAsTiff(const uint8_t* dib, const char* name, WindowHandle owner);

// The section rendered into an enhanced metafile with frame (0.01 mm), or
// into an SVG drawing of width x height pixels. 1 on success, else 0 after
// a box.
int WriteMetafile(const char* name, const MetafileFrame& frame);
int WriteSvgFile(const char* name, int width, int height);
// gPicture as a PNG file. 1 on success, else 0 after a box.
int WritePngFile(const char* name);

// The metafile frame of a picture of width x height pixels.
MetafileFrame PictureFrame(int width, int height);
