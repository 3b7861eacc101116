// The batch tool's picture files other than PNG (.bmp, .tif, .emf, .svg):
// the finished section, as the window would show it, written in the format
// of the path's extension. Implemented with the picture exports; the batch
// tool (batch/picture.cpp) has already set the view and created gPicture of
// the requested size, and calls this for every extension but .png.
#pragma once

// 1 when the file was written, else 0 after reporting the failure.
int WriteBatchPictureFile(const char* path);
