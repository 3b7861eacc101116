// The parts of gPicture drawn since the window last copied them, so that a
// live-plot step repaints only the caption, the curve and the sea-level
// lines it drew rather than the whole picture. Guarded by gPictureLock:
// whoever draws marks what it drew while still holding the lock, and the
// window takes the region under the same lock.
#pragma once

// Columns left .. right-1, rows top .. bottom-1 of the picture.
struct PictureRect {
  int left, top, right, bottom;
};

constexpr int kDirtyRects = 96;  // rectangles kept before nearby ones are merged

struct DirtyRegion {
  int whole;  // 1: the whole picture
  int count;
  PictureRect rects[kDirtyRects];
};

// Caller holds gPictureLock. The rectangle is clipped to gPicture; empty
// ones are ignored, and one inside a rectangle already marked adds nothing.
void MarkPictureDirty(const PictureRect& rect);
void MarkWholePictureDirty();
// Caller holds gPictureLock: the region marked so far, then none.
void TakePictureDirty(DirtyRegion* region);
