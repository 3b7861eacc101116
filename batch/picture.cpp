// --picture: the finished section as the window shows it after the run,
// with the view of ResetView and the property, layout and grid asked for.
// PNG is written here from gPicture; the other formats go to the picture
// exports (export/batchpicture.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "batch/batch.h"
#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "export/batchpicture.h"
#include "files/atomicsave.h"
#include "platform/msgbox.h"

namespace {

// "grain" has no test of its own and reaches the last return, as would an unknown name;
// ParseBatchOptions has refused those before the run. LayoutOf and GridOf treat "normal" and
// "cornerpoints" the same way.
DisplayProperty PropertyOf(const char* name) {
  if (std::strcmp(name, "sorting") == 0) return DisplayProperty::Sorting;
  if (std::strcmp(name, "permeability") == 0) return DisplayProperty::Permeability;
  if (std::strcmp(name, "porosity") == 0) return DisplayProperty::Porosity;
  if (std::strcmp(name, "facies") == 0) return DisplayProperty::Facies;
  if (std::strcmp(name, "systems-tract") == 0) return DisplayProperty::Tracts;
  return DisplayProperty::GrainSize;
}

PlotLayout LayoutOf(const char* name) {
  if (std::strcmp(name, "flattened-top") == 0) return PlotLayout::FlattenedToTop;
  if (std::strcmp(name, "flattened-base") == 0) return PlotLayout::FlattenedToBase;
  if (std::strcmp(name, "wheeler") == 0) return PlotLayout::Wheeler;
  return PlotLayout::Normal;
}

GridDisplay GridOf(const char* name) {
  if (std::strcmp(name, "columns") == 0) return GridDisplay::Columns;
  if (std::strcmp(name, "none") == 0) return GridDisplay::NoGrid;
  return GridDisplay::Cornerpoints;
}

int HasExtension(const char* path, const char* extension) {
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(slash ? slash : path, '.');
  return dot && strcasecmp(dot + 1, extension) == 0;
}

int WritePng(const char* path) {
  // Held until the function returns, so the picture is drawn and saved under one lock.
  std::lock_guard<std::mutex> guard(gPictureLock);
  RenderSection(*gPicture);
  gPicture->Flush();
  AtomicSave save;
  // Cleared so that a code read after a failure does not stem from some earlier call.
  errno = 0;
  // The order matters: the image goes to the path the save supplies, and the commit is reached
  // only when the writing succeeded.
  if (BeginAtomicSavePath(save, path) && gPicture->SaveImage(AtomicSaveWritePath(save)) &&
      CommitAtomicSave(save))
    return 1;
  // The save's own error comes first, then errno. With neither set, the message names the path
  // alone.
  int error = save.error ? save.error : errno;
  char text[768];
  std::snprintf(text, sizeof text, "Cannot write picture file %s%s%s", path, error ? ": " : "",
                error ? std::strerror(error) : "");
  ShowMessageBox(nullptr, text, "WARNING", MbOk | MbIconExclamation);
  return 0;
}

}  // namespace

int WriteBatchPicture(const BatchOptions& options) {
  gView.picWidth = options.width;
  gView.picHeight = options.height;
  gView.property = PropertyOf(options.property);
  gView.layout = LayoutOf(options.layout);
  gView.gridDisplay = GridOf(options.grid);
  ResetView();
  // An existing picture is kept when its size already fits. Creation can fail, hence the second
  // test of gPicture below.
  if (!gPicture || gPicture->Width() != options.width || gPicture->Height() != options.height)
    CreateDrawingResources();
  if (!gPicture) {
    ShowMessageBox(nullptr, "Cannot create the picture", "WARNING", MbOk | MbIconExclamation);
    return 0;
  }
  // The case of the extension is ignored, so "section.PNG" is written here too.
  if (HasExtension(options.pictureFile, "png")) return WritePng(options.pictureFile);
  return WriteBatchPictureFile(options.pictureFile);
}
