// A prepared model of nframes time lines with hand-set thickness changes
// and permeabilities, for the well-file tests.
#pragma once
#include <gtest/gtest.h>

#include "model/parameters.h"
#include "model/state.h"
#include "tests/support/recorder.h"
#include "wells/wells.h"

class WellModelTest : public ::testing::Test {
 protected:
  void Prepare(int nframes, int nx = 100) {
    SetModelDefaults();
    gParams.nx = nx;
    gParams.dt = 5000;
    gParams.end_of_tms = (nframes - 1) * gParams.dt;
    ASSERT_EQ(PrepareRun(), 1);
    ASSERT_EQ(gParams.nframes, nframes);
  }
  void SetUp() override {
    for (auto& well : gImportedWells) well = ImportedWell{};
  }
  void TearDown() override {
    FreeModelArrays();
    gArraysAllocated = 0;
  }
  MessageBoxRecorder boxes;
};
