// A hash of the whole final section, and its value for the default run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "model/parameters.h"
#include "model/state.h"

// glibc chooses its exp, log, pow and sin when the program starts: the FMA
// versions on a processor with FMA and AVX2, the SSE2 versions otherwise.
// The two differ in the last bit now and then, and a run carries such a
// difference on, so each golden value is kept for both. Within one machine
// every build (debug, release, sanitizers, the run thread) must match.
enum class LibmVariant { Fma, Sse2, Unknown };

inline LibmVariant CurrentLibmVariant() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  const bool masked = tunables && (std::strstr(tunables, "-FMA") || std::strstr(tunables, "-AVX2"));
  if (!masked && __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2"))
    return LibmVariant::Fma;
  if (__builtin_cpu_supports("fma4")) return LibmVariant::Unknown;  // glibc's FMA4 versions
  return LibmVariant::Sse2;
}

struct GoldenHash {
  uint64_t fma;
  uint64_t sse2;
  uint64_t For(LibmVariant variant) const { return variant == LibmVariant::Fma ? fma : sse2; }
};

// The default run's section as this program computes it.
constexpr GoldenHash kGoldenDefaultRun = {0x0969aee110093ab3ull, 0xb051ef755833fa11ull};
// A run off the defaults that takes the paths the default run leaves
// lightly used: a node spacing other than 50 m (rescaled transport
// lengths), lagoons in 229 of its 500 steps, an oscillating supply and
// both phases set (kOffDefaultRun in golden_test.cpp).
constexpr GoldenHash kGoldenOffDefaultRun = {0x81f0af5cb6a5cceeull, 0x4b1a0ea30ab994f7ull};

// The golden value for this machine; skips the calling test where none is
// known.
#define EXPECT_GOLDEN(hash, golden)                                        \
  do {                                                                     \
    const LibmVariant variant_ = CurrentLibmVariant();                     \
    if (variant_ == LibmVariant::Unknown)                                  \
      GTEST_SKIP() << "no golden value for glibc's FMA4 maths functions"; \
    EXPECT_EQ((hash), (golden).For(variant_));                             \
  } while (0)

// FNV-1a over bytes.
inline uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// Hash of the final section: every cell's elevation, thickness, facies,
// class thicknesses and the four properties, time line by time line.
inline uint64_t SectionHash() {
  uint64_t hash = 14695981039346656037ull;
  for (int f = 0; f < gParams.nframes; ++f) {
    for (int n = 0; n <= gParams.nx; ++n) {
      hash = Fnv1a(hash, &gStratFrame[f][n], sizeof(double));
      hash = Fnv1a(hash, &gErosionThickness[f][n], sizeof(double));
      hash = Fnv1a(hash, &gFacies[f][n], 1);
      hash = Fnv1a(hash, gThGrSz[f][n], sizeof(double) * static_cast<size_t>(nGrSz));
      hash = Fnv1a(hash, &gMedian[f][n], sizeof(double));
      hash = Fnv1a(hash, &gSorting[f][n], sizeof(double));
      hash = Fnv1a(hash, &gPoro[f][n], sizeof(double));
      hash = Fnv1a(hash, &gPerm[f][n], sizeof(double));
    }
  }
  return hash;
}
