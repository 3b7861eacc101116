#include "display/dirtyregion.h"

#include "display/colours.h"
#include "platform/picture.h"

namespace {

DirtyRegion gDirty{};

long long Area(const PictureRect& r) {
  return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

int Contains(const PictureRect& outer, const PictureRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

PictureRect Union(const PictureRect& a, const PictureRect& b) {
  return PictureRect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                     a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// With every slot taken, the new rectangle joins the one whose union with
// it adds the least area.
void MergeIntoNearest(const PictureRect& rect) {
  int best = 0;
  long long bestGrowth = -1;
  for (int i = 0; i < gDirty.count; ++i) {
    const long long growth = Area(Union(gDirty.rects[i], rect)) - Area(gDirty.rects[i]);
    if (bestGrowth < 0 || growth < bestGrowth) {
      best = i;
      bestGrowth = growth;
    }
  }
  gDirty.rects[best] = Union(gDirty.rects[best], rect);
}

// Only the picture's own pixels are ever copied.
PictureRect ClipToPicture(PictureRect r) {
  const int width = gPicture ? gPicture->Width() : 0, height = gPicture ? gPicture->Height() : 0;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > width) r.right = width;
  if (r.bottom > height) r.bottom = height;
  return r;
}

}  // namespace

void MarkPictureDirty(const PictureRect& marked) {
  const PictureRect rect = ClipToPicture(marked);
  if (gDirty.whole || rect.right <= rect.left || rect.bottom <= rect.top) return;
  int kept = 0;
  for (int i = 0; i < gDirty.count; ++i) {
    if (Contains(gDirty.rects[i], rect)) return;
    if (!Contains(rect, gDirty.rects[i])) gDirty.rects[kept++] = gDirty.rects[i];
  }
  gDirty.count = kept;
  if (gDirty.count < kDirtyRects)
    gDirty.rects[gDirty.count++] = rect;
  else
    MergeIntoNearest(rect);
}

void MarkWholePictureDirty() {
  gDirty.whole = 1;
  gDirty.count = 0;
}

void TakePictureDirty(DirtyRegion* region) {
  *region = gDirty;
  gDirty.whole = 0;
  gDirty.count = 0;
}
