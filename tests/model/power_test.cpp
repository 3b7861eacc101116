// PowerTwo and PowerThree against the library's pow, bit for bit: over the
// values the model squares and cubes, over every binade, at the halfway
// points where the shortcut must hand over to pow, and at the edges of its
// range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "model/power.h"

namespace {

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

void ExpectBoth(double x) {
  ASSERT_EQ(Bits(PowerTwo(x)), Bits(Power(x, 2.0))) << std::hexfloat << x;
  ASSERT_EQ(Bits(PowerThree(x)), Bits(Power(x, 3.0))) << std::hexfloat << x;
}

TEST(ExactPowers, EqualPowOverTheModelsRanges) {
  std::mt19937_64 random(20261230);
  // Porosities and their complements, log sortings, sigma ln 2, the erosion
  // factor's ratio: all within a few units of zero.
  std::uniform_real_distribution<double> unit(-4.0, 4.0);
  for (int i = 0; i < 2000000; ++i) ExpectBoth(unit(random));
}

TEST(ExactPowers, EqualPowInEveryBinade) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<uint64_t> mantissa(0, (uint64_t{1} << 52) - 1);
  for (int exponent = 1; exponent < 2047; ++exponent)
    for (int i = 0; i < 400; ++i) {
      const double x = std::bit_cast<double>((static_cast<uint64_t>(exponent) << 52) | mantissa(random));
      ExpectBoth(x);
      ExpectBoth(-x);
    }
}

// The distance of x^2 from fl(x^2), in ulps of fl(x^2).
double SquareOffset(double x) {
  const power_detail::Sum s = power_detail::ExactProduct(x, x);
  int exponent;
  std::frexp(s.hi, &exponent);
  return std::fabs(s.lo) / std::ldexp(1.0, exponent - 53);
}

// The distance of x^3 from the cube's leading double, with the tails the
// shortcut adds, in ulps of that double.
double CubeOffset(double x) {
  const power_detail::Sum square = power_detail::ExactProduct(x, x);
  const power_detail::Sum cube = power_detail::ExactProduct(square.hi, x);
  int exponent;
  std::frexp(cube.hi, &exponent);
  return std::fabs(cube.lo + square.lo * x) / std::ldexp(1.0, exponent - 53);
}

// Squares and cubes 0.3 .. 0.5 ulp from a double: at the shortcut's margin
// and past it, where pow alone answers.
TEST(ExactPowers, EqualPowNearTheMargin) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0.001, 1000.0);
  int squares = 0, cubes = 0;
  for (int i = 0; i < 40000000 && (squares < 300000 || cubes < 300000); ++i) {
    const double x = unit(random);
    if (squares < 300000 && SquareOffset(x) >= 0.3) {
      ++squares;
      ExpectBoth(x);
    }
    if (cubes < 300000 && CubeOffset(x) >= 0.3) {
      ++cubes;
      ExpectBoth(x);
    }
  }
  EXPECT_GT(squares, 100000);
  EXPECT_GT(cubes, 100000);
}

TEST(ExactPowers, EqualPowAtTheEdges) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          2.0,
                          0.5,
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::ldexp(1.0, -461),
                          std::ldexp(1.0, 488),
                          std::ldexp(1.0, -308),
                          std::ldexp(1.0, 300),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double x : cases) ExpectBoth(x);
  EXPECT_TRUE(std::isnan(PowerTwo(std::nan(""))));
  EXPECT_TRUE(std::isnan(PowerThree(std::nan(""))));
}

}  // namespace
