// The cross-section renderer and the render-and-show step.
#pragma once
#include "platform/surface.h"

// Draws the complete picture of the section into surface. It refreshes
// gView's transform, which the live plot reads under gPictureLock: callers
// hold the lock (RefreshPicture does), or use RenderSectionLocked. It reads
// the model arrays under gModelLock (exclusive), taken after gPictureLock;
// the caller must not hold gModelLock.
void RenderSection(DrawSurface& surface);

// RenderSection into any surface (a vector file, a printer) holding
// gPictureLock; the caller must not hold it already.
void RenderSectionLocked(DrawSurface& surface);

// Renders into gPicture when the model arrays are allocated (holding
// gPictureLock), then copies the picture to the window through the hook the
// desktop program installs.
void RefreshPicture();

// Copies gPicture to the window's client area; nullptr (the default) does
// nothing. The hook is called without gPictureLock held; whatever reads the
// picture's pixels takes the lock itself, and with it the dirty region
// (display/dirtyregion.h) of what to copy.
using PictureCopyHook = void (*)();
void SetPictureCopyHook(PictureCopyHook hook);
// The whole picture: marks it dirty (taking gPictureLock, which the caller
// must not hold), then calls the hook.
void CopyPictureToWindow();
// Only what has been marked dirty since the last copy: calls the hook.
void CopyDirtyPictureToWindow();
