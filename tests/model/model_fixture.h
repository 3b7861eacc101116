// A model at its start-up defaults with message boxes recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/model/section_hash.h"
#include "tests/support/recorder.h"

// Gives model tests a common start: no forced allocation failure, empty run hooks, property passes
// installed, then the default parameters. The failure setting is cleared again afterwards, so it
// cannot reach a later test.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAllocationFailureForTest(nullptr);
    SetRunHooks(RunHooks{});
    InstallPropertyPasses();
    SetStartupModelDefaults();
  }
  void TearDown() override { SetAllocationFailureForTest(nullptr); }
  MessageBoxRecorder boxes_;
};
