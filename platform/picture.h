// The off-screen picture: a DrawSurface backed by a true-colour pixel
// buffer. Created through the factory the program installs (Qt raster
// painting in platform/qt); the display owns the one instance, gPicture.
#pragma once
#include <cstdint>
#include "platform/surface.h"

class PictureSurface : public DrawSurface {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Colour of pixel (x, y), x to the right and y down from the top left.
  virtual Colour PixelAt(int x, int y) const = 0;
  // Writes the picture as an image file in the format of the name's
  // extension (png, bmp, ...). Returns 1 on success.
  virtual int SaveImage(const char* path) const = 0;
  // Finishes pending drawing so that PixelAt and copies see it.
  virtual void Flush() = 0;
  // Row y of the pixels (after Flush), Width() values of 0xffRRGGBB, for
  // copying the picture to the window or into a capture without a call
  // per pixel.
  virtual const uint32_t* ScanLine(int y) const = 0;
  // Fills the polygon with brush exactly as Polygon does with the null pen,
  // but only in rows top .. bottom - 1, without changing the selected
  // objects; several threads may call it at once for disjoint rows. 0 when
  // the picture cannot (then Polygon is the way).
  // Rises with every drawing call that may change pixels (FillPolygonRows
  // excepted: the renderer that calls it draws the background first), so
  // that a caller can tell that nothing else drew since it last looked. 0
  // from a picture that does not count.
  virtual uint64_t DrawingCount() const { return 0; }
  // Makes ready, without drawing, what a later opaque text in font, ink on
  // paper, needs, so that it draws at once; the selected objects stay.
  // Nothing in a picture that keeps nothing for texts.
  virtual void PrepareText(const Font& /*font*/, Colour /*ink*/, Colour /*paper*/, const char* /*text*/) {}
  virtual int FillPolygonRows(const PointI* /*points*/, int /*count*/, const Brush& /*brush*/,
                              int /*top*/, int /*bottom*/) {
    return 0;
  }
};

// Creates a picture of width x height pixels filled white; nullptr when no
// picture factory is installed.
PictureSurface* CreatePictureSurface(int width, int height);

// The factory CreatePictureSurface calls, installed by the program at
// start-up (platform/qt/picture_qt.h); returns the one it replaces.
using PictureFactory = PictureSurface* (*)(int width, int height);
PictureFactory SetPictureFactory(PictureFactory factory);
