// A hash of the whole final section, and its value for the default run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "model/parameters.h"
#include "model/state.h"

// The default run's section as this program computes it, the same in
// debug, release and sanitizer builds.
constexpr uint64_t kGoldenDefaultRun = 0x0969aee110093ab3ull;
// A run off the defaults that takes the paths the default run leaves
// lightly used: a node spacing other than 50 m (rescaled transport
// lengths), lagoons in 229 of its 500 steps, an oscillating supply and
// both phases set (kOffDefaultRun in golden_test.cpp).
constexpr uint64_t kGoldenOffDefaultRun = 0x81f0af5cb6a5cceeull;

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
