// std::pow as a real library call in every build. An optimising compiler
// turns pow(x, 2.0) into x * x, which can differ from the library's pow in
// the last bit; hiding the exponent keeps debug, release and sanitizer
// builds bit-identical.
#pragma once
#include <cmath>

inline double Power(double base, double exponent) {
#if defined(__GNUC__) || defined(__clang__)
  __asm__("" : "+m"(exponent));  // the compiler no longer knows the exponent
#endif
  return std::pow(base, exponent);
}
