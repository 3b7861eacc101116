// The Qt picture surface (QImage, raster painting, offscreen when there is no
// window) as the platform's picture factory. Includes no Qt, so the batch
// tool and tests install it without seeing Qt.
#pragma once
#include <cstdint>

void InstallQtPictureSurface();

// A Qt picture whose fills always compute each row's crossings in doubles
// and whose texts always go through QPainter, the reference the faster
// exact fill and composed texts are checked against (tests).
class PictureSurface;
PictureSurface* CreateQtPictureSurfaceWithReferenceFill(int width, int height);

// Texts the Qt pictures have composed from their pieces' pictures so far
// rather than drawn through QPainter (tests).
uint64_t ComposedTextCount();
