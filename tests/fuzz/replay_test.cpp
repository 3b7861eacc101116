// Runs every seed of the fuzz corpus through the fuzz targets' bodies, so
// that each build (and the sanitizer build) checks them without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_entries.h"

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

TEST(FuzzCorpusReplay, EmptyInputs) {
  FuzzParameterFile(nullptr, 0);
  FuzzCurveFile(nullptr, 0);
  FuzzWellFile(nullptr, 0);
}

}  // namespace
