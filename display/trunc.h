// Truncation of a pixel or window coordinate toward zero, safe for any
// double: values beyond +-1e9 are held there and NaN becomes 0, so a
// degenerate view or a bad model value cannot make the conversion undefined.
#pragma once

inline int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int>(v);
}
