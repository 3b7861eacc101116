// Whole-picture hashes of the live plot as whole runs draw it: the time
// caption of every step, the topography curves and the sea-level lines,
// for a coarse and a fine grid, zoomed views whose curves leave the
// picture, and captions from one to nine digits. The picture is hashed
// every 25 steps and at the end; the hashes must stay what they were when
// the table was taken. TARNEK_PRINT_HASHES=1 prints the table instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "display/colours.h"
#include "display/liveplot.h"
#include "display/livequeue.h"
#include "display/render.h"
#include "display/view.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/picture.h"
#include "platform/qt/picture_qt.h"
#include "properties/properties.h"
#include "tests/support/finished_run.h"
#include "wells/wells.h"

namespace {

uint64_t gRunHash = 0;
int gSteps = 0;

void MixPicture() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  gPicture->Flush();
  for (int y = 0; y < gPicture->Height(); ++y) {
    const uint32_t* row = gPicture->ScanLine(y);
    for (int x = 0; x < gPicture->Width(); ++x) {
      gRunHash ^= row[x] & 0xffffffu;
      gRunHash *= 1099511628211ull;  // FNV-1a, 64 bits
    }
  }
}

void StepAndHash(double previousSeaLevel, int16_t previousShoreNode) {
  LivePlotStep(previousSeaLevel, previousShoreNode);
  if (++gSteps % 25 == 0) MixPicture();
}

// The desktop program's road: the steps queued for the drawer thread, which
// has drawn every step queued when the picture is hashed.
void QueueAndHash(double previousSeaLevel, int16_t previousShoreNode) {
  QueueLivePlotStep(previousSeaLevel, previousShoreNode);
  if (++gSteps % 25 == 0) {
    DrainLivePlot();
    MixPicture();
  }
}

struct LiveRun {
  const char* name;
  int nx, endOfTime, dt;
  int zooms;        // zoom-in clicks before the run: at (zoomX, zoomY), then at the centre
  int zoomX, zoomY;
  int enlarge;      // vertical enlargements before the run
  uint64_t hash;
};

const LiveRun kRuns[] = {
    {"default", 100, 2000000, 5000, 0, 0, 0, 0, 0xd0d4744d5f59827dull},
    {"default zoomed at the shore", 100, 2000000, 5000, 2, 500, 450, 0, 0xdc31bf2b9e31657dull},
    {"default enlarged", 100, 2000000, 5000, 0, 0, 0, 2, 0xefbb9388d63c88a3ull},
    {"fine grid", 2000, 10000000, 5000, 0, 0, 0, 0, 0x06423354f77a6a62ull},
    {"fine grid zoomed", 2000, 10000000, 5000, 2, 120, 100, 0, 0x1c438f171bc67c28ull},
    {"nine-digit captions", 300, 100000000, 250000, 0, 0, 0, 0, 0x6f92696d8bea328full},
};

// prepared: each run on a new picture in which the caption was prepared
// before the run, as the desktop program prepares it at start-up.
void DrawRuns(const RunHooks& liveHooks, bool prepared = false) {
  const bool print = std::getenv("TARNEK_PRINT_HASHES") != nullptr;
  InstallQtPictureSurface();
  for (const LiveRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    SetRunDefaults(run.nx, run.endOfTime, run.dt);
    ASSERT_EQ(PrepareTestedRun(), 1);
    SetPropertyPass(ComputeColumnsProperties);
    if (prepared) {
      std::lock_guard<std::mutex> guard(gPictureLock);
      delete gPicture;
      gPicture = nullptr;
    }
    CreateDrawingResources();
    ASSERT_NE(gPicture, nullptr);
    if (prepared) PrepareLivePlotCaption();
    ResetView();
    // Each click maps through the transform of the picture before it.
    for (int i = 0; i < run.zooms; ++i) {
      UpdateViewTransform();
      ZoomAtClick(MouseMode::ZoomIn, i == 0 ? run.zoomX : gView.picWidth / 2, i == 0 ? run.zoomY : gView.picHeight / 2);
    }
    for (int i = 0; i < run.enlarge; ++i) VerticalEnlarge();
    SetRunHooks(liveHooks);
    gRunHash = 1469598103934665603ull;
    gSteps = 0;
    SimulateRun();
    SetRunHooks(RunHooks{});
    MixPicture();
    EXPECT_GT(gSteps, 25);
    if (print)
      std::printf("    %s: 0x%016llxull (%d steps)\n", run.name, static_cast<unsigned long long>(gRunHash), gSteps);
    else
      EXPECT_EQ(gRunHash, run.hash);
  }
  ResetView();
}

TEST(LivePlotHashes, WholeRunsDrawTheSamePictures) {
  RunHooks hooks{};
  hooks.livePlotStart = LivePlotStart;
  hooks.livePlotStep = StepAndHash;
  DrawRuns(hooks);
}

RunHooks QueuedHooks() {
  RunHooks hooks{};
  UseQueuedLivePlot(hooks, QueueAndHash);
  return hooks;
}

TEST(LivePlotHashes, StepsDrawnOnTheDrawerThreadDrawTheSamePictures) {
  DrawRuns(QueuedHooks());
  EXPECT_EQ(LivePlotQueueLength(), 0);
}

TEST(LivePlotHashes, PreparedCaptionsDrawTheSamePictures) { DrawRuns(QueuedHooks(), true); }

}  // namespace
