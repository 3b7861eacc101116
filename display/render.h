// The cross-section renderer and the render-and-show step.
#pragma once
#include "platform/surface.h"

// Draws the complete picture of the section into surface.
void RenderSection(DrawSurface& surface);

// Renders into gPicture when the model arrays are allocated, then copies the
// picture to the window through the hook the desktop program installs.
void RefreshPicture();

// Copies gPicture to the window's client area; nullptr (the default) does nothing.
using PictureCopyHook = void (*)();
void SetPictureCopyHook(PictureCopyHook hook);
void CopyPictureToWindow();
