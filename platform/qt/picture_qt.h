// The Qt picture surface (QImage, raster painting, offscreen when there is no
// window) as the platform's picture factory. Includes no Qt, so the batch
// tool and tests install it without seeing Qt.
#pragma once

void InstallQtPictureSurface();

// A Qt picture whose fills always compute each row's crossings in doubles,
// the reference the faster exact fill is checked against (tests).
class PictureSurface;
PictureSurface* CreateQtPictureSurfaceWithReferenceFill(int width, int height);
