#include "display/dirtyregion.h"

#include "display/colours.h"
#include "platform/picture.h"

namespace {

DirtyRegion gDirty{};
int gLastHolder = 0;  // slot after the rectangle that last held a marked one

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
  // Live-plot steps mark nearly the same rectangles in the same order, so
  // the search for one that holds this starts after the last one found.
  int i = gLastHolder < gDirty.count ? gLastHolder : 0;
  for (int k = 0; k < gDirty.count; ++k) {
    if (Contains(gDirty.rects[i], rect)) {
      gLastHolder = i + 1;
      return;
    }
    if (++i == gDirty.count) i = 0;
  }
  int kept = 0;
  for (int j = 0; j < gDirty.count; ++j)
    if (!Contains(rect, gDirty.rects[j])) gDirty.rects[kept++] = gDirty.rects[j];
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
