// Helpers for the IMEX deck tests: the fixed blocks as expected text, and a
// prepared model whose arrays the tests fill by hand.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "tests/params/testfiles.h"
#include "tests/support/recorder.h"

// Block n of the deck's fixed text (2, 7, 8, 9, 10), from tests/imex/data.
inline std::string FixedBlock(int n) {
  // Block 7, for example, is read from block7.txt in the folder that the build passes in as
  // TARNEK_IMEX_DATA.
  return testfiles::Read(std::string(TARNEK_IMEX_DATA) + "/block" + std::to_string(n) + ".txt");
}

// Builds the expected deck header for the given parameters. The tabs and spaces count, as the
// result stands for exact text. The oscillation lines go in unchanged at the end, so a test with
// other values passes its own, each with its line break.
inline std::string ImexHeader(int nx, int end, int dt, int w1, int w2, int w3,
                              const char* oscillations) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "******************************************************************************\n"
                "** mxtarnek.dat:   2D cornerpoint OilWater displacement\n"
                "******************************************************************************\n"
                "** This file was created by the program Tarnek v3.84 built 31 Jan 2002\n"
                "** The following parameters were used:\n"
                "** nx: \t\t\t  %d\n"
                "** end_of_tms:    %d\n"
                "** dt:            %d\n"
                "** wellpositions:\t%d %d %d\n"
                "%s",
                nx, end, dt, w1, w2, w3, oscillations);
  return text;
}

// The oscillation lines of the default parameters.
constexpr const char* kDefaultOscillations =
    "** wavelength_sl: 500000\n"
    "** phase_sl:      0\n"
    "** amplitude_sl:  5\n"
    "** wavelength_ss: 1e+06\n"
    "** phase_ss:      0\n"
    "** amplitude_ss   0\n"
    "** minimum_ss     0.02\n";

// Gives each test a small prepared model and takes it down afterwards, so that tests sharing the
// global model state do not affect each other.
class DeckTest : public ::testing::Test {
 protected:
  // Call it first in a test, before filling arrays. A failed ASSERT leaves only this function, not
  // the calling test.
  void Prepare(int nx, int nframes, int w1, int w2, int w3) {
    SetModelDefaults();
    gParams.nx = nx;
    gParams.dt = 5000;
    // The first frame is at time 0, so 3 frames need 2 steps: 2 * 5000 = 10000.
    gParams.end_of_tms = (nframes - 1) * gParams.dt;
    gParams.wellpositions[0] = static_cast<int16_t>(w1);
    gParams.wellpositions[1] = static_cast<int16_t>(w2);
    gParams.wellpositions[2] = static_cast<int16_t>(w3);
    ASSERT_EQ(PrepareRun(), 1);
    ASSERT_EQ(gParams.nframes, nframes);
    // Marks the run as finished although nothing was simulated; the test supplies the results
    // itself.
    gSimDone = 1;
  }
  void TearDown() override {
    FreeModelArrays();
    // Cleared together with the arrays, so that later code does not take freed ones for a prepared
    // model.
    gArraysAllocated = 0;
    gSimDone = 0;
  }
  MessageBoxRecorder boxes;
};
