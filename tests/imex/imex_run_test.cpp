// The deck of the default run: fixed blocks as expected text, and the
// structure of the grid, property and perforation blocks checked line by
// line against the model arrays.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/imex.h"
#include "properties/properties.h"
#include "tests/imex/deckfixture.h"

namespace {

testfiles::FolderCleanup gCleanup;

// Walks the deck line by line.
class DeckReader {
 public:
  explicit DeckReader(const std::string& text) : text_(text) {}
  // Consumes expected verbatim; false (and stays) when the deck differs.
  bool Take(const std::string& expected) {
    if (text_.compare(pos_, expected.size(), expected) != 0) return false;
    pos_ += expected.size();
    return true;
  }
  std::string Line() {
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return line;
  }
  std::string Rest() const { return text_.substr(pos_, 200); }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

std::string Format(const char* format, double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

class DefaultRunDeckTest : public DeckTest {
 protected:
  static void SetUpTestSuite() {
    MessageBoxRecorder quiet;
    SetPropertyPass(ComputeColumnsProperties);
    SetStartupModelDefaults();
    ASSERT_EQ(PrepareRun(), 1);
    ASSERT_EQ(WaveBaseTest(), 1);
    ASSERT_EQ(PrepareRun(), 1);
    SimulateRun();
    ASSERT_EQ(gSimDone.load(), 1);
    std::string path = testfiles::PathOf("default.dat");
    ASSERT_EQ(WriteImexDeck(path.c_str()), 1);
    deck_ = new std::string(testfiles::Read(path));
  }
  static void TearDownTestSuite() {
    delete deck_;
    FreeModelArrays();
    gArraysAllocated = 0;
  }
  void TearDown() override {}  // the run's arrays serve every test of the suite
  static std::string* deck_;

  static constexpr int kW1 = 50, kW3 = 63, kLayers = 400;  // 14 columns
};
std::string* DefaultRunDeckTest::deck_ = nullptr;

double Z(int f, int n) { return gStratFrame[f][n]; }
int Present(int f, int n) { return gErosionThickness[f][n] >= 0.00001; }

TEST_F(DefaultRunDeckTest, HasTheFixedBlocksAndTheStructureOfTheSection) {
  ASSERT_NE(deck_, nullptr);
  DeckReader deck(*deck_);
  ASSERT_TRUE(deck.Take(ImexHeader(100, 2000000, 5000, 50, 56, 63, kDefaultOscillations)))
      << deck.Rest();
  ASSERT_TRUE(deck.Take(FixedBlock(2))) << deck.Rest();
  ASSERT_TRUE(deck.Take("*GRID *CORNER 14 1 400\n*KDIR *DOWN\n\n*DI *CON  50\n\n*DJ *CON  50\n\n"
                        "*ZCORN\n"))
      << deck.Rest();

  // Corner depths: per layer its comment, then top and base face twice.
  for (int k = 1; k <= kLayers; ++k) {
    int f = 401 - k;
    ASSERT_EQ(deck.Line(), "** LAYER " + std::to_string(k) + " (iter #" + std::to_string(f) + ")");
    for (int face : {f, f - 1})
      for (int row = 0; row < 2; ++row)
        for (int i = kW1; i <= kW3; ++i)
          ASSERT_EQ(deck.Line(), Format("%7.2f %7.2f", 2500 - (Z(face, i) + Z(face, i - 1)) * 0.5,
                                        2500 - (Z(face, i) + Z(face, i + 1)) * 0.5))
              << "layer " << k << " node " << i;
  }

  // Porosity and permeability: ten values on a line, then four.
  struct {
    const char* keyword;
    const char* comment;
    const char* format;
    double** values;
  } const blocks[] = {{"*POR *ALL", " (iter #", " %4.2f", gPoro},
                      {"*PERMI *ALL", " (iteration #", " %6.1f", gPerm}};
  for (const auto& block : blocks) {
    ASSERT_EQ(deck.Line(), block.keyword);
    for (int k = 1; k <= kLayers; ++k) {
      int f = 401 - k;
      ASSERT_EQ(deck.Line(), "** LAYER " + std::to_string(k) + block.comment + std::to_string(f) + ")");
      std::string first, second;
      for (int i = kW1; i <= kW3; ++i)
        (i < kW1 + 10 ? first : second) += Format(block.format, Present(f, i) ? block.values[f][i] : 0.0);
      ASSERT_EQ(deck.Line(), first) << block.keyword << " layer " << k;
      ASSERT_EQ(deck.Line(), second) << block.keyword << " layer " << k;
    }
  }

  ASSERT_TRUE(deck.Take(FixedBlock(7))) << deck.Rest();
  ASSERT_TRUE(deck.Take("*WELL      2 'I-2'    *VERT  14  1\t*ATTACHTO 'g1'\n")) << deck.Rest();

  // Perforations: layers whose thickness, porosity and permeability at the
  // well's column all pass their thresholds.
  int perforated = 0;
  for (int column : {kW1, kW3}) {
    ASSERT_TRUE(deck.Take(FixedBlock(column == kW1 ? 8 : 9))) << deck.Rest();
    for (int k = 1; k <= kLayers; ++k) {
      int f = 401 - k;
      if (gErosionThickness[f][column] > 0.1 && gPoro[f][column] > 0.05 &&
          gPerm[f][column] > 100.0) {
        ASSERT_EQ(deck.Line(), "    " + std::to_string(k) + "   1.");
        ++perforated;
      }
    }
  }
  ASSERT_TRUE(deck.Take(FixedBlock(10))) << deck.Rest();
  EXPECT_TRUE(deck.AtEnd());
  EXPECT_GT(perforated, 0);  // the default run perforates something
}

TEST_F(DefaultRunDeckTest, NeighbouringLayersShareTheirCornerDepths) {
  ASSERT_NE(deck_, nullptr);
  std::istringstream in(*deck_);
  std::vector<std::vector<std::string>> layers;
  bool inCorners = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "*ZCORN") inCorners = true;
    else if (line == "*POR *ALL") break;
    else if (inCorners && line.rfind("** LAYER", 0) == 0) layers.emplace_back();
    else if (inCorners) layers.back().push_back(line);
  }
  ASSERT_EQ(layers.size(), 400u);
  for (size_t k = 0; k + 1 < layers.size(); ++k) {
    ASSERT_EQ(layers[k].size(), 56u);
    // The base face of layer k is the top face of layer k + 1.
    for (size_t j = 0; j < 28; ++j) ASSERT_EQ(layers[k][28 + j], layers[k + 1][j]) << k;
  }
}

}  // namespace
