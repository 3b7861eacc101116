// The corner-point geometry of the section, shared by the renderer's
// Cornerpoints grid and the section-data exports: corner k of a time line
// lies half-way between nodes k - 1 and k (x = (k - 0.5) dx) at the mean of
// their elevations; a neighbour outside 0 .. nx is taken at the nearest node.
#pragma once

struct CornerNodes {
  int left, right;  // the two nodes whose mean gives corner k
};

inline CornerNodes CornerNeighbours(int k, int nx) {
  auto clamp = [nx](int n) { return n < 0 ? 0 : (n > nx ? nx : n); };
  return CornerNodes{clamp(k - 1), clamp(k)};
}

// Corner k of a time line whose node elevations are elevation[0 .. nx].
inline double CornerElevation(const double* elevation, int k, int nx) {
  const CornerNodes c = CornerNeighbours(k, nx);
  return (elevation[c.right] + elevation[c.left]) / 2.0;
}
