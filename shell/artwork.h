// The program's pictures, drawn in code: the bitmaps "IDB_BARRIER" (an
// aerial view of a barrier island and its lagoon, 107 x 150), "paasei" (a
// beach scene, 338 x 225) and "regenboog" (the colour scale, 64 x 100), the
// logo "TARNEKLOGO", the program icon (resources 1 and 3) and the two
// magnifier cursors (20000 zoom in, 20002 zoom out).
#pragma once
#include <QCursor>
#include <QIcon>
#include <QPixmap>

constexpr int kCursorZoomIn = 20000;   // magnifier with a plus, hot spot (11, 11)
constexpr int kCursorZoomOut = 20002;  // magnifier with a minus, hot spot (0, 0)

// The bitmap or icon picture of the named resource (case ignored); a null
// pixmap for an unknown name.
QPixmap MakeArtworkBitmap(const char* name);
// Zoom cursor 20000 or 20002; the arrow for any other number.
QCursor MakeZoomCursor(int resourceId);
// Icon resources 1 (32 x 32) and 3 (16 x 16) in one icon.
QIcon MakeProgramIcon();
// The icon picture of resource 1 or 3 at its own size.
QPixmap MakeProgramIconPixmap(int resourceId);
