// The cross-section renderer and the render-and-show step.
#pragma once
#include "platform/surface.h"

// Draws the complete picture of the section into surface. It refreshes
// gView's transform, which the live plot reads under gPictureLock: callers
// hold the lock (RefreshPicture does), or use RenderSectionLocked. It reads
// the model arrays under gModelLock (exclusive), taken after gPictureLock;
// the caller must not hold gModelLock.
void RenderSection(DrawSurface& surface);

// RenderSection into any surface (a vector file, a printer, gPicture)
// holding gPictureLock; the caller must not hold it already. While a run
// goes the render gives way to the run's steps (display/giveway.h): within
// a millisecond of a step's waiting for gModelLock or gPictureLock it lets
// both go until the step has taken its lock, so the picture shows the
// section as the steps had written it by the time each part was drawn.
void RenderSectionLocked(DrawSurface& surface);

// Renders into gPicture when the model arrays are allocated (holding
// gPictureLock and giving way as RenderSectionLocked does), then copies the
// picture to the window through the hook the desktop program installs.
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
