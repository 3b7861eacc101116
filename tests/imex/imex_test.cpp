// The IMEX deck of hand-filled model arrays: exact text of a small deck,
// the column and layer edge cases, the limits, the refusals and the
// command with scripted file dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "export/imex.h"
#include "files/filenames.h"
#include "platform/window.h"
#include "tests/imex/deckfixture.h"

namespace {

// Fills the model's global arrays by hand and compares the deck made from them with expected text.
// A typical deck test sizes the model with Prepare, sets the cells it needs, and lets WriteDeck
// write the file and read it back as one string. That string is compared whole, or After cuts out
// the lines behind a marker. Prepare takes nx, the number of time lines and the three well nodes.
// The command tests work on the same arrays but put scripted file dialogs and a cursor log in
// place of the user interface.
testfiles::FolderCleanup gCleanup;

// Empty lines inside the text are kept as empty strings, which the tests on line breaks rely on; a
// final newline adds no extra entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that follow the first line equal to marker.
std::vector<std::string> After(const std::string& text, const std::string& marker, size_t count) {
  // The marker must equal a whole line, and only its first occurrence counts, so a layer comment
  // is found in the corner block before the porosity block. The result is shorter than count when
  // the text ends early, and empty when the marker is missing.
  std::vector<std::string> lines = Lines(text), out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != marker) continue;
    for (size_t j = i + 1; j < lines.size() && out.size() < count; ++j) out.push_back(lines[j]);
    break;
  }
  return out;
}

std::string WriteDeck(const char* name) {
  std::string path = testfiles::PathOf(name);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // After a failed write the test therefore goes on to the read.
  EXPECT_EQ(WriteImexDeck(path.c_str()), 1);
  return testfiles::Read(path);
}

// ni is the number of columns and also the injector's column, since the grid runs from the first
// well's node to the last one's.
std::string WellLine(int ni) {
  return "*WELL      2 'I-2'    *VERT  " + std::to_string(ni) + "  1\t*ATTACHTO 'g1'\n";
}

// ni is last node - first node + 1, and layers is one less than the number of time lines: wells at
// 2 and 4 with a single time line give 3 and 0.
std::string GridHeader(int ni, int layers) {
  return "*GRID *CORNER " + std::to_string(ni) + " 1 " + std::to_string(layers) +
         "\n*KDIR *DOWN\n\n*DI *CON  50\n\n*DJ *CON  50\n\n*ZCORN\n";
}

using ImexDeckTest = DeckTest;

TEST_F(ImexDeckTest, ASmallDeckIsWrittenExactly) {
  Prepare(4, 3, 1, 1, 2);  // two columns (nodes 1, 2), two layers
  for (int f = 0; f < 3; ++f)
    for (int n = 0; n <= 4; ++n) gStratFrame[f][n] = 10.0 * f + n;
  gErosionThickness[2][1] = 0.5;   gPoro[2][1] = 0.25; gPerm[2][1] = 150.26;
  gErosionThickness[2][2] = 0.0;   gPoro[2][2] = 0.3;  gPerm[2][2] = 500.0;  // absent cell
  gErosionThickness[1][1] = 2.0;   gPoro[1][1] = 0.2;  gPerm[1][1] = 99.0;
  gErosionThickness[1][2] = 0.2;   gPoro[1][2] = 0.06; gPerm[1][2] = 1234.56;

  std::string expected =
      ImexHeader(4, 10000, 5000, 1, 1, 2, kDefaultOscillations) + FixedBlock(2) + GridHeader(2, 2) +
      "** LAYER 1 (iter #2)\n"
      "2479.50 2478.50\n2478.50 2477.50\n2479.50 2478.50\n2478.50 2477.50\n"
      "2489.50 2488.50\n2488.50 2487.50\n2489.50 2488.50\n2488.50 2487.50\n"
      "** LAYER 2 (iter #1)\n"
      "2489.50 2488.50\n2488.50 2487.50\n2489.50 2488.50\n2488.50 2487.50\n"
      "2499.50 2498.50\n2498.50 2497.50\n2499.50 2498.50\n2498.50 2497.50\n"
      "*POR *ALL\n"
      "** LAYER 1 (iter #2)\n 0.25 0.00\n"
      "** LAYER 2 (iter #1)\n 0.20 0.06\n"
      "*PERMI *ALL\n"
      "** LAYER 1 (iteration #2)\n  150.3    0.0\n"
      "** LAYER 2 (iteration #1)\n   99.0 1234.6\n" +
      FixedBlock(7) + WellLine(2) + FixedBlock(8) +
      "    1   1.\n" +  // producer: layer 1 passes all three thresholds, layer 2 not (99 mD)
      FixedBlock(9) +
      "    2   1.\n" +  // injector: layer 1 has no thickness
      FixedBlock(10);
  EXPECT_EQ(WriteDeck("small.dat"), expected);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImexDeckTest, ASingleTimeLineGivesNoLayersAndTheFullFixedText) {
  // One time line means end time 0 and no interval between lines, so the corner, porosity and
  // permeability keywords stand without any layer comment.
  Prepare(10, 1, 2, 3, 4);
  std::string expected = ImexHeader(10, 0, 5000, 2, 3, 4, kDefaultOscillations) + FixedBlock(2) +
                         GridHeader(3, 0) + "*POR *ALL\n*PERMI *ALL\n" + FixedBlock(7) +
                         WellLine(3) + FixedBlock(8) + FixedBlock(9) + FixedBlock(10);
  EXPECT_EQ(WriteDeck("single.dat"), expected);
}

TEST_F(ImexDeckTest, OneColumnPutsTheInjectorInTheProducersColumn) {
  Prepare(10, 3, 5, 5, 5);
  std::string deck = WriteDeck("onecolumn.dat");
  EXPECT_NE(deck.find(GridHeader(1, 2)), std::string::npos);
  EXPECT_NE(deck.find(WellLine(1)), std::string::npos);
  // One column gives four corner lines (two faces, two rows); the fifth line is already the
  // comment of layer 2.
  EXPECT_EQ(After(deck, "** LAYER 1 (iter #2)", 5).size(), 5u);
  EXPECT_EQ(After(deck, "*POR *ALL", 2), (std::vector<std::string>{"** LAYER 1 (iter #2)", " 0.00"}));
}

TEST_F(ImexDeckTest, PropertyLinesBreakAfterTenValues) {
  Prepare(30, 2, 2, 5, 11);  // ten columns
  for (int n = 0; n <= 30; ++n) {
    gErosionThickness[1][n] = 1.0;
    gPoro[1][n] = 0.1 + 0.01 * n;
    gPerm[1][n] = n;
  }
  std::string deck = WriteDeck("ten.dat");
  // Exactly ten values fill a line, and the end of the layer still breaks the line once more. That
  // leaves the empty line before the next keyword.
  EXPECT_EQ(After(deck, "*POR *ALL", 4),
            (std::vector<std::string>{"** LAYER 1 (iter #1)",
                                      " 0.12 0.13 0.14 0.15 0.16 0.17 0.18 0.19 0.20 0.21", "",
                                      "*PERMI *ALL"}));
  EXPECT_EQ(After(deck, "*PERMI *ALL", 3),
            (std::vector<std::string>{
                "** LAYER 1 (iteration #1)",
                "    2.0    3.0    4.0    5.0    6.0    7.0    8.0    9.0   10.0   11.0", ""}));

  // Fourteen columns: a line of ten and a line of four.
  Prepare(30, 2, 2, 5, 15);
  // Porosity is not set again after the second Prepare, so present cells print 0.00 and only the
  // split into ten and four is tested.
  for (int n = 0; n <= 30; ++n) gErosionThickness[1][n] = 1.0;
  deck = WriteDeck("fourteen.dat");
  std::vector<std::string> por = After(deck, "*POR *ALL", 4);
  std::string tenZeros;
  for (int i = 0; i < 10; ++i) tenZeros += " 0.00";
  EXPECT_EQ(por[1], tenZeros);
  EXPECT_EQ(por[2], " 0.00 0.00 0.00 0.00");
  EXPECT_EQ(por[3], "*PERMI *ALL");
}

TEST_F(ImexDeckTest, CellsBelowThePresenceThresholdAreWrittenAsZero) {
  Prepare(10, 2, 1, 2, 3);
  const double thickness[3] = {0.00001, 0.0000099, -2.0};  // present, absent, eroded
  // All three cells get the same non-zero porosity and permeability, so a zero in the deck can
  // only come from the thickness.
  for (int c = 0; c < 3; ++c) {
    gErosionThickness[1][1 + c] = thickness[c];
    gPoro[1][1 + c] = 0.33;
    gPerm[1][1 + c] = 777.7;
  }
  std::string deck = WriteDeck("presence.dat");
  EXPECT_EQ(After(deck, "*POR *ALL", 2)[1], " 0.33 0.00 0.00");
  EXPECT_EQ(After(deck, "*PERMI *ALL", 2)[1], "  777.7    0.0    0.0");
}

TEST_F(ImexDeckTest, PerforationsNeedAllThreeValuesStrictlyAboveTheThresholds) {
  // All wells share node 4, so producer and injector read the same column and must list the same
  // layers.
  Prepare(10, 6, 4, 4, 4);
  // Layer k is time step 6 - k. Layers 1 .. 4 sit each on one threshold.
  const double values[5][3] = {
      {0.1, 0.3, 500.0},   // k = 1: thickness at 0.1
      {0.2, 0.05, 500.0},  // k = 2: porosity at 0.05
      {0.2, 0.3, 100.0},   // k = 3: permeability at 100
      {0.2, 0.3, 100.1},   // k = 4: all above
      {5.0, 0.06, 1e4},    // k = 5: all above
  };
  for (int k = 1; k <= 5; ++k) {
    gErosionThickness[6 - k][4] = values[k - 1][0];
    gPoro[6 - k][4] = values[k - 1][1];
    gPerm[6 - k][4] = values[k - 1][2];
  }
  std::string deck = WriteDeck("perforations.dat");
  // The empty string after layer 5 shows that the list ends there.
  EXPECT_EQ(After(deck, "**  kf    ff", 3),
            (std::vector<std::string>{"    4   1.", "    5   1.", ""}));
  EXPECT_EQ(After(deck, "\t*PERFV *GEO 2", 3),
            (std::vector<std::string>{"    4   1.", "    5   1.", ""}));
}

TEST_F(ImexDeckTest, WellsAtTheEndsOfTheGridUseTheirOwnNodeForTheOuterCorner) {
  Prepare(5, 2, 0, 2, 5);  // first well at node 0, last at node nx
  for (int f = 0; f < 2; ++f)
    for (int n = 0; n <= 6; ++n) gStratFrame[f][n] = 100.0 * f + 2.0 * n;
  // If it were averaged in, the east corner of node 5 would be 2500 - (110 - 1000000) / 2 = 502445
  // instead of 2390.
  gStratFrame[1][6] = -1e6;  // the entry beyond node nx is never used
  std::vector<std::string> layer = After(WriteDeck("ends.dat"), "** LAYER 1 (iter #1)", 24);
  // Six nodes, two rows and two faces make 24 lines; the base face starts at index 12.
  ASSERT_EQ(layer.size(), 24u);
  EXPECT_EQ(layer[0], "2400.00 2399.00");   // node 0: west corner from node 0 itself
  EXPECT_EQ(layer[5], "2391.00 2390.00");   // node 5: east corner from node 5 itself
  EXPECT_EQ(layer[12], "2500.00 2499.00");  // base face, node 0
  EXPECT_EQ(layer[17], "2491.00 2490.00");
}

TEST_F(ImexDeckTest, WellsThatDoNotSpanTheGridAreRefused) {
  // In turn: wells in reverse order, a first well before node 0, and a last well beyond nx = 10.
  struct {
    int w1, w3;
  } const cases[] = {{5, 3}, {-1, 4}, {2, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + " " + std::to_string(c.w3));
    // The model is set up with valid wells first; the bad positions are then put straight into the
    // parameters, so that the writer itself has to refuse them.
    Prepare(10, 3, 0, 0, 0);
    gParams.wellpositions[0] = static_cast<int16_t>(c.w1);
    gParams.wellpositions[2] = static_cast<int16_t>(c.w3);
    // Cleared for each case, so that the count below covers this refusal alone.
    boxes.clear();
    std::string path = testfiles::PathOf("refused.dat");
    EXPECT_EQ(WriteImexDeck(path.c_str()), 0);
    EXPECT_FALSE(testfiles::Exists(path));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  }
}

TEST_F(ImexDeckTest, SevenHundredTimeLinesAreWrittenAndMoreAreRefusedWithCv) {
  Prepare(4, 700, 1, 2, 3);
  std::string deck = WriteDeck("700.dat");
  EXPECT_NE(deck.find("*GRID *CORNER 3 1 699\n"), std::string::npos);
  EXPECT_NE(deck.find("** LAYER 699 (iter #1)\n"), std::string::npos);

  Prepare(4, 701, 1, 2, 3);
  std::string path = testfiles::PathOf("701.dat");
  EXPECT_EQ(WriteImexDeck(path.c_str()), 0);
  EXPECT_FALSE(testfiles::Exists(path));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Out of Memory");
  EXPECT_EQ(boxes.boxes()[0].text,
            "An error occurred while trying\nto allocate memory for:\nCv\n"
            "Free some RAM or buy more RAM.\nIt's inexpensive these days, you know!\n\n"
            "The IMEX deck takes at most 700 time lines; this run has 701.\n"
            "Reduce the number of time lines (end time / dt).");
}

TEST_F(ImexDeckTest, WriteFailuresAreReported) {
  // The model has to be valid here, since an unfit one is refused before any file is created.
  Prepare(10, 3, 1, 2, 3);
  testfiles::ExpectTextWriteFailures(WriteImexDeck, "imex.dat");
}

TEST_F(ImexDeckTest, NoModelArraysNoDeck) {
  std::string path = testfiles::PathOf("nomodel.dat");
  EXPECT_EQ(WriteImexDeck(path.c_str()), 0);
  EXPECT_FALSE(testfiles::Exists(path));
}

// At namespace scope, because the lambda that fills it captures nothing.
std::vector<CursorShape> gCursors;

class ImexCommandTest : public DeckTest {
 protected:
  void SetUp() override {
    gCursors.clear();
    WindowServices services{};
    services.setCursor = [](CursorShape shape) { gCursors.push_back(shape); };
    SetWindowServices(services);
  }
  void TearDown() override {
    // The recording callback is removed before the base class cleans up. The base TearDown must be
    // called by hand, as this override replaces it.
    SetWindowServices(WindowServices{});
    DeckTest::TearDown();
  }
};

TEST_F(ImexCommandTest, WithoutARunTheExportIsRefusedBeforeAnyDialog) {
  gSimDone = 0;
  FileDialogScript dialog;
  EXPECT_EQ(RefuseExportWithoutRun(), 1);
  ExportImex(nullptr);
  EXPECT_EQ(dialog.calls(), 0);
  // One box from the direct call and one from ExportImex, which makes the same check before it
  // opens a dialog.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  for (const auto& box : boxes.boxes()) {
    EXPECT_EQ(box.text, "No simulation done.\nNothing to write.");
    EXPECT_EQ(box.caption, "IMEX");
    EXPECT_EQ(box.flags, MbOk | MbIconNone);
  }
  gSimDone = 1;
  boxes.clear();
  EXPECT_EQ(RefuseExportWithoutRun(), 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImexCommandTest, TheDialogAlwaysProposesImexDatAndCancelWritesNothing) {
  Prepare(10, 3, 1, 2, 3);
  // A name left from an earlier export must not turn up as the proposal.
  std::strcpy(gImexFileName, "/somewhere/else.txt");
  FileDialogScript dialog;
  dialog.cancel();
  ExportImex(nullptr);
  EXPECT_EQ(dialog.calls(), 1);
  EXPECT_EQ(dialog.lastTitle(), "Save IMEX data file");
  EXPECT_EQ(dialog.lastFilters(),
            (std::vector<std::string>{"Ascii data files (*.dat)|*.dat", "Ascii files (*.txt)|*.txt",
                                      "All files (*.*)|*.*"}));
  EXPECT_EQ(dialog.lastFilterIndex(), 1);
  EXPECT_EQ(dialog.lastSave(), 1);
  EXPECT_EQ(dialog.lastOverwritePrompt(), 1);
  EXPECT_EQ(dialog.lastProposedName(), "imex.dat");
  EXPECT_TRUE(boxes.boxes().empty());
  // The hour-glass belongs to the writing, so a cancelled dialog leaves the cursor alone.
  EXPECT_TRUE(gCursors.empty());
  EXPECT_FALSE(testfiles::Exists("imex.dat"));
}

TEST_F(ImexCommandTest, AChosenNameIsWrittenUnderTheHourGlass) {
  Prepare(10, 3, 1, 2, 3);
  std::string path = testfiles::PathOf("chosen");
  FileDialogScript dialog;
  dialog.choose(path);
  ExportImex(nullptr);
  EXPECT_STREQ(gImexFileName, (path + ".dat").c_str());  // the selected type's extension
  EXPECT_NE(testfiles::Read(path + ".dat").find("*STOP\n"), std::string::npos);
  // Exactly two changes in this order: the arrow comes back once the deck is written.
  EXPECT_EQ(gCursors, (std::vector<CursorShape>{CursorWait, CursorArrow}));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImexCommandTest, ADialogFailureShowsItsCode) {
  Prepare(10, 3, 1, 2, 3);
  FileDialogScript dialog;
  // A cancel that carries an error code is reported, while the plain cancel above stays silent.
  // The code is only repeated in the message.
  dialog.cancel(12291);
  EXPECT_EQ(ChooseImexFile(nullptr), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "GetOpenFileName returned Error #12291");
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
  EXPECT_EQ(boxes.boxes()[0].flags, MbOk | MbIconError);
}

}  // namespace
