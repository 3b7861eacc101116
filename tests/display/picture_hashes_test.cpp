// Whole-picture hashes of finished runs, in every layout, property and
// cell geometry, for the whole section and a zoomed view: the renderer's
// pictures must stay pixel for pixel what they were when the table was
// taken, whatever is done to make it faster. TARNEK_PRINT_HASHES=1 prints
// the table instead of checking it (to take it anew after a deliberate
// change of the pictures).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "display/colours.h"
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

uint64_t PictureHash() {
  std::lock_guard<std::mutex> guard(gPictureLock);
  gPicture->Flush();
  uint64_t hash = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (int y = 0; y < gPicture->Height(); ++y) {
    const uint32_t* row = gPicture->ScanLine(y);
    for (int x = 0; x < gPicture->Width(); ++x) {
      hash ^= row[x] & 0xffffffu;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

int FinishedRun(int nx, int endOfTime) { return PrepareFinishedRun(nx, endOfTime, 5000); }

const char* const kLayouts[] = {"normal", "top", "base", "wheeler"};
const char* const kProperties[] = {"grain", "sorting", "perm", "poro", "facies", "tracts"};
const char* const kGrids[] = {"", "corner", "columns", "none"};

// Renders every combination and checks (or prints) its hash; zoomed: the
// view after a zoom-in click at (x, y), twice.
void CheckTable(const char* run, const std::map<std::string, uint64_t>& expected, int zoomX, int zoomY) {
  const bool print = std::getenv("TARNEK_PRINT_HASHES") != nullptr;
  for (int zoom = 0; zoom < 2; ++zoom) {
    ResetView();
    if (zoom) {
      ZoomAtClick(MouseMode::ZoomIn, zoomX, zoomY);
      ZoomAtClick(MouseMode::ZoomIn, gView.picWidth / 2, gView.picHeight / 2);
    }
    for (int layout = 0; layout < 4; ++layout)
      for (int property = 0; property < 6; ++property)
        for (int grid = 1; grid <= 3; ++grid) {
          if (grid != 1 && property != 0 && property != 4) continue;  // geometry with two properties
          gView.layout = static_cast<PlotLayout>(layout);
          gView.property = static_cast<DisplayProperty>(property);
          gView.gridDisplay = static_cast<GridDisplay>(grid);
          {
            std::lock_guard<std::mutex> guard(gPictureLock);
            RenderSection(*gPicture);
          }
          const std::string key = std::string(run) + (zoom ? "/zoom/" : "/full/") + kLayouts[layout] +
                                  "/" + kProperties[property] + "/" + kGrids[grid];
          const uint64_t hash = PictureHash();
          if (print) {
            std::printf("      {\"%s\", 0x%016llxull},\n", key.c_str(), static_cast<unsigned long long>(hash));
            continue;
          }
          const auto found = expected.find(key);
          ASSERT_NE(found, expected.end()) << key;
          EXPECT_EQ(hash, found->second) << key;
        }
  }
  gView.layout = PlotLayout::Normal;
  gView.property = DisplayProperty::GrainSize;
  gView.gridDisplay = GridDisplay::Cornerpoints;
}

const std::map<std::string, uint64_t> kDefaultRun = {
#include "picture_hashes_default.inc"
};
const std::map<std::string, uint64_t> kLargeRun = {
#include "picture_hashes_large.inc"
};

TEST(PictureHashes, DefaultRunInEveryLayoutPropertyAndGeometry) {
  ASSERT_EQ(FinishedRun(100, 2000000), 1);
  CheckTable("default", kDefaultRun, 700, 500);
}

// nx 2000, 20001 time lines: 40 million cells.
TEST(PictureHashes, LargeRunInEveryLayoutPropertyAndGeometry) {
  ASSERT_EQ(FinishedRun(2000, 100000000), 1);
  ASSERT_EQ(gParams.nframes, 20001);
  CheckTable("large", kLargeRun, 900, 600);
}

}  // namespace
