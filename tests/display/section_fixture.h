// A small hand-filled section for the renderer tests: nx nodes on the
// default slope, frames time lines of uniform layers, a picture of the
// given size, and helpers to read its pixels.
#pragma once
#include <gtest/gtest.h>

#include "display/colours.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "wells/wells.h"

constexpr Colour kWhite = MakeRgb(255, 255, 255);
constexpr Colour kBlack = MakeRgb(0, 0, 0);

// Parameters with nx nodes and frames time lines; arrays prepared; the view
// at its model defaults on a width x height picture.
inline void PrepareSection(int nx, int frames, int width, int height) {
  SetModelDefaults();
  gParams.nx = nx;
  gParams.end_of_tms = (frames - 1) * gParams.dt;
  gParams.h0 = 5.0;
  gParams.dy = 0.5;
  gParams.wellpositions[0] = 500;  // outside the grid: not drawn unless a test moves them
  gParams.wellpositions[1] = 500;
  gParams.wellpositions[2] = 500;
  gView.picWidth = width;
  gView.picHeight = height;
  SetViewWindowDefaults();
  SetViewModelDefaults();
  gWellsImported = 0;
  gTimePassed = 0;
  ASSERT_EQ(PrepareRun(), 1);
  ASSERT_EQ(gParams.nframes, frames);
  CreateDrawingResources();
  ASSERT_NE(gPicture, nullptr);
}

// The usual section of the renderer tests: 20 nodes and `frames` time lines
// in a 1000 x 700 picture whose window shows -10 .. 20 m.
inline void PrepareTestWindow(int frames = 5) {
  PrepareSection(20, frames, 1000, 700);
  gView.elevBottom = -10;
  gView.elevTop = 20;
}

// Every layer thickness m thick at every node with the given facies and
// median; the properties of each cell made distinct by the caller later.
inline void DepositUniform(double thickness, int facies, double median) {
  for (int f = 1; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) {
      gErosionThickness[f][n] = thickness;
      gStratFrame[f][n] = gStratFrame[f - 1][n] + thickness;
      gFacies[f][n] = static_cast<uint8_t>(facies);
      gMedian[f][n] = median;
      gSorting[f][n] = 1.0;
      gPerm[f][n] = 0.0;
      gPoro[f][n] = 0.32;
    }
  gSimDone = 1;
}

inline void RenderPicture() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  RenderSection(*gPicture);
  gPicture->Flush();
}

inline Colour Pixel(int x, int y) { return gPicture->PixelAt(x, y); }

inline ::testing::AssertionResult SameColour(Colour actual, Colour expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << RedOf(actual) << ", " << GreenOf(actual) << ", "
                                       << BlueOf(actual) << "), expected (" << RedOf(expected) << ", "
                                       << GreenOf(expected) << ", " << BlueOf(expected) << ")";
}
