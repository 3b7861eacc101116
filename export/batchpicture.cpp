/*
 * Picks a writer from the path's extension, ignoring case. Metafiles and SVG are given only the
 * path and a size, while BMP and TIFF are written from a DIB copied out of the freshly rendered
 * gPicture. PNG refreshes the picture first, then leaves the rest to its writer.
 */
#include "export/batchpicture.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "export/capture.h"
#include "export/picturefiles.h"
#include "platform/msgbox.h"

namespace {

int HasExtension(const char* path, const char* extension) {
  const char* slash = std::strrchr(path, '/');
  // Searching from the last slash keeps a dot in a directory name from counting: "run.1/section"
  // has no extension.
  const char* dot = std::strrchr(slash ? slash : path, '.');
  return dot && strcasecmp(dot + 1, extension) == 0;
}

// gPicture, rendered afresh, as a DIB; nullptr after a box.
uint8_t* RenderedPictureDib() {
  RefreshPicture();
  uint8_t* dib = nullptr;
  if (gPicture) {
    std::lock_guard<std::mutex> hold(gPictureLock);
    gPicture->Flush();
    dib = DibFromPicture(*gPicture, 0, 0, gPicture->Width(), gPicture->Height());
  }
  // Also reached when gPicture exists but the copy failed, as for want of memory.
  if (!dib) ShowMessageBox(nullptr, "There is no picture to write", "WARNING", MbIconWarning);
  return dib;
}

}  // namespace

int WriteBatchPictureFile(const char* path) {
  if (!path) return 0;
  int width = gPicture ? gPicture->Width() : gView.picWidth;
  int height = gPicture ? gPicture->Height() : gView.picHeight;
  if (HasExtension(path, "emf") || HasExtension(path, "wmf"))
    return WriteMetafile(path, PictureFrame(width, height));
  if (HasExtension(path, "svg")) return WriteSvgFile(path, width, height);
  int bitmap = HasExtension(path, "bmp");
  if (bitmap || HasExtension(path, "tif") || HasExtension(path, "tiff")) {
    uint8_t* dib = RenderedPictureDib();
    // The box has already been shown.
    if (!dib) return 0;
    int written = bitmap ? WriteDibAsBitmap(dib, path) : WriteDibAsTiff(dib, path, nullptr);
    // The block belongs to this function, so it is freed whether or not the write succeeded.
    FreeDib(dib);
    return written;
  }
  if (HasExtension(path, "png")) {
    RefreshPicture();
    return WritePngFile(path);
  }
  char text[512];
  // A long path is cut to fit the buffer.
  std::snprintf(text, sizeof text, "Unknown picture type of %s (png, bmp, tif, emf or svg)", path);
  ShowMessageBox(nullptr, text, "WARNING", MbIconWarning);
  return 0;
}
