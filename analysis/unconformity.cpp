#include "analysis/unconformity.h"

#include "model/state.h"

namespace {
constexpr double kPresentThickness = 0.00001;  // m
}

int IsTruncatedBase(int f, int n) {
  if (f < 2) return 0;  // layer 0 is the base; an erosion that cut it leaves no removed layer
  return gErosionThickness[f][n] >= kPresentThickness && gFacies[f - 1][n] == FaciesEroded;
}
