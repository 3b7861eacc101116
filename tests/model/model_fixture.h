// A model at its start-up defaults with message boxes recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "tests/support/recorder.h"

// The defaults as window creation sets them (wave base from the window
// defaults, then the model defaults).
inline void SetStartupModelDefaults() {
  wavebase = 20.0;
  SetModelDefaults();
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAllocationFailureForTest(nullptr);
    SetRunHooks(RunHooks{});
    SetStartupModelDefaults();
  }
  void TearDown() override { SetAllocationFailureForTest(nullptr); }
  MessageBoxRecorder boxes_;
};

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
