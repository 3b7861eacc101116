// The dialog's OK: gEditParams applied to the model, the well positions a
// load stored kept inside the grid applied.
#include <gtest/gtest.h>

#include "model/parameters.h"
#include "model/state.h"
#include "params/paramdialog.h"
#include "params/paramfile.h"
#include "tests/support/recorder.h"

namespace {

void SetWells(int w1, int w2, int w3) {
  gParams.wellpositions[0] = static_cast<int16_t>(w1);
  gParams.wellpositions[1] = static_cast<int16_t>(w2);
  gParams.wellpositions[2] = static_cast<int16_t>(w3);
}

TEST(KeepWellsInsideGrid, ClampsToTheLastNodeAndKeepsTheOrder) {
  struct {
    int nx, w[3], expected[3];
  } const cases[] = {
      {100, {50, 56, 63}, {50, 56, 63}},  // inside: unchanged
      {60, {50, 56, 63}, {50, 56, 59}},
      {40, {50, 56, 63}, {39, 39, 39}},
      {100, {-5, 120, 30}, {0, 30, 99}},  // out of order and outside: clamped and sorted
      {1, {3, 4, 5}, {0, 0, 0}},
      {0, {3, 4, 5}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nx);
    gParams.nx = c.nx;
    SetWells(c.w[0], c.w[1], c.w[2]);
    KeepWellsInsideGrid();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gParams.wellpositions[k], c.expected[k]) << k;
  }
}

TEST(ApplyEditParams, AppliesTheWorkingCopyAndKeepsLoadedWellsInsideTheNewGrid) {
  MessageBoxRecorder boxes;
  SetModelDefaults();
  ASSERT_EQ(PrepareRun(), 1);
  // A load on the 100-node grid stored wells up to 95; OK applies nx = 60.
  SetWells(80, 90, 95);
  gEditParams = EditableFromModel();
  gEditParams.nx = 60;
  gEditParams.dt = 10000;
  ApplyEditParams();
  EXPECT_EQ(gParams.nx, 60);
  EXPECT_EQ(gParams.dt, 10000);
  EXPECT_EQ(gParams.nframes, 201);
  EXPECT_EQ(gArraysAllocated, 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gParams.wellpositions[k], 59) << k;
  EXPECT_TRUE(boxes.boxes().empty());
  FreeModelArrays();
  gArraysAllocated = 0;
}

}  // namespace
