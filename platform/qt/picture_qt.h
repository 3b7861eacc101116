// The Qt picture surface (QImage, raster painting, offscreen when there is no
// window) as the platform's picture factory. Includes no Qt, so the batch
// tool and tests install it without seeing Qt.
#pragma once

void InstallQtPictureSurface();
