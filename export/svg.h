// SVG drawing surface: the picture as an SVG document whose user units are
// the picture's pixels, with the pixel rules of platform/surface.h carried
// over (a 1-pixel line at y covers row y, fills cover whole pixels).
#pragma once
#include "platform/surface.h"

class SvgSurface;

// Starts a drawing of width x height pixels into the file path; nullptr
// when the file cannot be created (nothing shown; the caller reports it).
SvgSurface* CreateSvgSurface(const char* path, int width, int height);
DrawSurface& SvgDrawSurface(SvgSurface* svg);
// Ends the document, closes the file and frees the surface. 1 when the
// whole file reached the disk, 0 otherwise.
int CloseSvgSurface(SvgSurface* svg);
