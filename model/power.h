// std::pow as a real library call in every build. An optimising compiler
// turns pow(x, 2.0) into x * x, which can differ from the library's pow in
// the last bit; hiding the exponent keeps debug, release and sanitizer
// builds bit-identical.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

inline double Power(double base, double exponent) {
#if defined(__GNUC__) || defined(__clang__)
  __asm__("" : "+m"(exponent));  // the compiler no longer knows the exponent
#endif
  return std::pow(base, exponent);
}

// Power(x, 2.0) and Power(x, 3.0), bit for bit, mostly without the call.
// The library's pow is within 0.54 ulp of the true power (its stated
// bound). The power and its rounding error are formed exactly here; when the
// true power lies within 0.4 ulp of the nearest double, every other double
// is more than 0.6 ulp from it, so pow returns that nearest double too.
// Otherwise, and outside the range where the products are exact, pow is
// asked.
namespace power_detail {

struct Sum {
  double hi, lo;  // the value is hi + lo
};

// a = hi + lo exactly, each half of 26 bits (Veltkamp); |a| < 2^995.
inline Sum Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = hi + lo exactly (Dekker), when the product and the halves'
// products neither overflow nor lose bits below the normal range.
inline Sum ExactProduct(double a, double b) {
  const double p = a * b;
  const Sum x = Split(a), y = Split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
}

// 1 when hi + lo (|lo| far below an ulp of hi) is within 0.4 ulp of hi:
// hi normal, well inside the exponent range, and not a power of two (where
// the spacing below is half that above).
inline int NearestIsHi(double hi, double lo) {
  const uint64_t bits = std::bit_cast<uint64_t>(hi);
  const uint64_t exponent = (bits >> 52) & 0x7ff;
  if (exponent < 100 || exponent > 1900 || (bits & 0xfffffffffffffu) == 0) return 0;
  const double unit = std::bit_cast<double>(exponent << 52);  // 2^e, |hi| in [2^e, 2^(e+1))
  return std::fabs(lo) <= 0x1.999999999999ap-54 * unit ? 1 : 0;  // 0.4 * 2^-52 * 2^e
}

}  // namespace power_detail

inline double PowerTwo(double x) {
  const power_detail::Sum s = power_detail::ExactProduct(x, x);
  return power_detail::NearestIsHi(s.hi, s.lo) ? s.hi : Power(x, 2.0);
}

// x^3 = p + e1 + l * x with x^2 = h + l and h * x = p + e1; the tail's own
// rounding is some 2^-53 ulp of p, far inside the 0.4 ulp margin.
// With p inside the range NearestIsHi takes, so are x and x^2.
inline double PowerThree(double x) {
  const power_detail::Sum square = power_detail::ExactProduct(x, x);
  const power_detail::Sum cube = power_detail::ExactProduct(square.hi, x);
  const double tail = cube.lo + square.lo * x;
  return power_detail::NearestIsHi(cube.hi, tail) ? cube.hi : Power(x, 3.0);
}
