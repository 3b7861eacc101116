// Enhanced-metafile drawing surface: every drawing call becomes a metafile
// record, so the picture stays a vector drawing. Logical units are pixels
// of the picture; the frame rectangle (in 0.01 mm) gives the picture's
// size on paper.
#pragma once
#include "platform/surface.h"

// Frame rectangle of a metafile in units of 0.01 mm.
struct MetafileFrame {
  int left, top, right, bottom;
};

// Size in millimetres and in pixels of the metafile's reference device,
// which fixes what one logical unit measures on paper.
struct MetafileReference {
  int horzSize, vertSize;  // millimetres (HORZSIZE, VERTSIZE)
  int horzRes, vertRes;    // pixels (HORZRES, VERTRES)
};
MetafileReference MetafileReferenceDevice();

// Frame of a client rectangle in pixels (integer arithmetic, each quotient
// truncated toward zero): left * HORZSIZE * 100 / HORZRES and so on.
MetafileFrame MetafileFrameOf(int left, int top, int right, int bottom,
                              const MetafileReference& reference);

class MetafileSurface;

// Starts a recording into the file path; nullptr when the file cannot be
// created (nothing shown; the caller reports it).
MetafileSurface* CreateMetafileSurface(const char* path, const MetafileFrame& frame);
// The surface to draw on.
DrawSurface& MetafileDrawSurface(MetafileSurface* metafile);
// Writes the end record, closes the file and frees the surface. 1 when the
// whole file reached the disk, 0 otherwise.
int CloseMetafileSurface(MetafileSurface* metafile);
