// Time-line surfaces from the surviving layer thicknesses.
#include "model/parameters.h"
#include "model/state.h"

// Time line 0 is the initial surface lowered by what erosion took from the
// base layer; every later time line lies on the one below plus the surviving
// thickness of its layer. Reads begintopo, gErosionThickness; writes gStratFrame.
void BuildFrames() {
  if (!gArraysAllocated) return;
  const int nx = gParams.nx;
  for (int n = 0; n <= nx; ++n)
    gStratFrame[0][n] = begintopo[n] + (gErosionThickness[0][n] - base_thickness);
  for (int f = 1; f < gParams.nframes; ++f) {
    const double* below = gStratFrame[f - 1];
    const double* layer = gErosionThickness[f];
    double* line = gStratFrame[f];
    for (int n = 0; n <= nx; ++n) line[n] = below[n] + layer[n];
  }
}
