#include "analysis/unconformity.h"

#include "model/state.h"

int IsTruncatedBase(int f, int n) {
  if (f < 2) return 0;  // layer 0 is the base; an erosion that cut it leaves no removed layer
  return LayerPresent(gErosionThickness[f][n]) && gFacies[f - 1][n] == FaciesEroded;
}
