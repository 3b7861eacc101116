// Runs every seed of the fuzz corpus through the fuzz targets' bodies, so
// that each build (and the sanitizer build) checks them without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/curves.h"
#include "model/parameters.h"
#include "params/curvefile.h"
#include "params/paramfile.h"
#include "tests/fuzz/fuzz_entries.h"
#include "tests/support/recorder.h"
#include "wells/wells.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Replay(const char* folder, int (*target)(const uint8_t*, size_t)) {
  int seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TARNEK_FUZZ_CORPUS) + "/" + folder)) {
    SCOPED_TRACE(entry.path().string());
    std::vector<uint8_t> bytes = ReadBytes(entry.path());
    target(bytes.data(), bytes.size());
    ++seeds;
  }
  return seeds;
}

TEST(FuzzCorpusReplay, ParameterFiles) { EXPECT_GT(Replay("params", FuzzParameterFile), 0); }

TEST(FuzzCorpusReplay, WellFiles) { EXPECT_GT(Replay("wells", FuzzWellFile), 0); }

TEST(FuzzCorpusReplay, CurveFiles) { EXPECT_GT(Replay("curves", FuzzCurveFile), 0); }

// An empty file: the parameter file does not load and leaves the defaults,
// the well file reads as three wells without samples, and neither curve
// reads (the bodies abort on a broken invariant; these are the outcomes).
TEST(FuzzCorpusReplay, EmptyInputs) {
  SetModelDefaults();
  const ModelParameters defaults = gParams;
  EXPECT_EQ(FuzzParameterFile(nullptr, 0), 0);
  EXPECT_EQ(gParams.nx, defaults.nx);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gParams.wellpositions[k], defaults.wellpositions[k]) << k;
  EXPECT_EQ(gEditParams.nx, defaults.nx);
  EXPECT_DOUBLE_EQ(gEditParams.amplitude_sl, defaults.amplitude_sl);

  EXPECT_EQ(FuzzWellFile(nullptr, 0), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(gImportedWells[k].count, 0) << k;

  EXPECT_EQ(FuzzCurveFile(nullptr, 0), 0);
  const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "tarnek-empty-curve.csv";
  std::ofstream(empty).close();
  for (CurveKind kind : {SeaLevelCurve, SupplyCurve}) {
    MessageBoxRecorder boxes;
    ForcingCurve curve;
    EXPECT_EQ(ReadCurveFile(empty.c_str(), kind, &curve), 0);
    EXPECT_TRUE(curve.time.empty());
    EXPECT_EQ(boxes.boxes().size(), 1u);  // the refusal says why
  }
  std::filesystem::remove(empty);
}

}  // namespace
