/*
 * Keeps one process-wide factory pointer without synchronisation, so install the factory before
 * any other thread creates pictures.
 */
#include "platform/picture.h"

namespace {

PictureFactory gPictureFactory = nullptr;

}  // namespace

PictureFactory SetPictureFactory(PictureFactory factory) {
  const PictureFactory previous = gPictureFactory;
  gPictureFactory = factory;
  return previous;
}

PictureSurface* CreatePictureSurface(int width, int height) {
  return gPictureFactory ? gPictureFactory(width, height) : nullptr;
}
