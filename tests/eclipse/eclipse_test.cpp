// The ECLIPSE-format deck: OPM Flow runs the decks of two real runs to their
// end, and OPM's own readers (the .PRT, the summary tool, opm.io.ecl.EGrid)
// must see the section's active cells, corner depths and pore volume. The
// refusals are one table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export/eclipse.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/support/deckrun.h"
#include "tests/support/recorder.h"

namespace {

namespace fs = std::filesystem;

// The section as the deck must show it, computed here from the model
// arrays: layer k is time step nframes - k, column I node w1 + I - 1, depth
// 2500 - elevation with each corner the mean of two nodes' time lines.
struct ExpectedSection {
  int activeCells = 0;
  double poreVolume = 0.0;     // m3, active cells only
  std::vector<double> zcorn;   // in the ZCORN order of a 1-row grid
};

ExpectedSection ComputeExpected() {
  ExpectedSection e;
  int w1 = gParams.wellpositions[0], w3 = gParams.wellpositions[2];
  auto corner = [](int f, int a, int b) { return 2500.0 - (gStratFrame[f][a] + gStratFrame[f][b]) * 0.5; };
  for (int k = 1; k < gParams.nframes; ++k) {
    int f = gParams.nframes - k;
    for (int face = 0; face < 2; ++face)
      for (int row = 0; row < 2; ++row)
        for (int i = w1; i <= w3; ++i) {
          e.zcorn.push_back(corner(f - face, i, i - 1));
          e.zcorn.push_back(corner(f - face, i, i + 1));
        }
    for (int i = w1; i <= w3; ++i) {
      if (gErosionThickness[f][i] < 0.00001 || gPoro[f][i] <= 0.0) continue;
      double west = corner(f - 1, i, i - 1) - corner(f, i, i - 1);
      double east = corner(f - 1, i, i + 1) - corner(f, i, i + 1);
      // Vertical pillars, faces constant across the 50 m: the cell volume
      // is exact as width x length x mean corner thickness.
      e.poreVolume += gPoro[f][i] * 50.0 * gParams.dx * (west + east) * 0.5;
      ++e.activeCells;
    }
  }
  return e;
}

// OPM's pore-volume line in the .PRT: "... total pore volume: 144253 RM3".
double PrtPoreVolume(const std::string& prt) {
  const std::string key = "total pore volume:";
  size_t at = prt.find(key);
  if (at == std::string::npos) return -1.0;
  return std::atof(prt.c_str() + at + key.size());
}

// The count on a line of the .PRT's closing "Error summary" ("Errors  0").
int PrtSummaryCount(const std::string& prt, const std::string& label) {
  size_t at = prt.find("Error summary:");
  if (at == std::string::npos) return -1;
  at = prt.find("\n" + label + " ", at);
  if (at == std::string::npos) return -1;
  return std::atoi(prt.c_str() + at + label.size() + 2);
}

struct FlowResult {
  std::string prt;
  double lastTime = -1.0, fopt = -1.0;
  int reportRows = 0;
  int egridActive = -1;
  std::vector<double> egridZcorn;
};

// Writes the deck of the run in the model, runs flow on it and reads back
// what OPM wrote with OPM's readers.
void RunFlow(const std::string& flow, const std::string& name, FlowResult& r) {
  fs::path dir = ScratchDir(name);
  fs::path deck = dir / (name + ".DATA");
  fs::path out = dir / "out";
  ASSERT_EQ(WriteEclipseDeck(deck.c_str()), 1);
  // One thread, as the program runs flow: flow's own default takes every
  // core, which crawls when the other tests run beside it.
  ASSERT_EQ(RunCommand("env OMP_NUM_THREADS=1 " + flow + " " + deck.string() + " --output-dir=" + out.string() + " > " +
                       (dir / "flow.log").string() + " 2>&1"),
            0)
      << ReadFile(dir / "flow.log");
  std::string log = ReadFile(dir / "flow.log");
  EXPECT_NE(log.find("End of simulation"), std::string::npos) << log;
  r.prt = ReadFile(out / (name + ".PRT"));

  std::string summary = FindTool("summary");
  ASSERT_FALSE(summary.empty()) << "OPM's summary tool is missing beside flow";
  fs::path table = dir / "fopt.txt";
  ASSERT_EQ(RunCommand(summary + " -r " + (out / (name + ".SMSPEC")).string() + " TIME FOPT > " +
                       table.string()),
            0);
  std::ifstream rows(table);
  std::string line;
  while (std::getline(rows, line)) {
    double t, v;
    if (std::sscanf(line.c_str(), "%lf %lf", &t, &v) != 2) continue;
    r.lastTime = t;
    r.fopt = v;
    ++r.reportRows;
  }

  fs::path script = dir / "egrid.py";
  std::ofstream(script) << "import sys\n"
                           "from opm.io.ecl import EGrid, EclFile\n"
                           "g = EGrid(sys.argv[1])\n"
                           "print(g.active_cells)\n"
                           "for z in EclFile(sys.argv[1])['ZCORN']: print(repr(float(z)))\n";
  fs::path grid = dir / "egrid.txt";
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + script.string() + " " +
                       (out / (name + ".EGRID")).string() + " > " + grid.string()),
            0);
  std::ifstream values(grid);
  values >> r.egridActive;
  double z;
  while (values >> z) r.egridZcorn.push_back(z);
}

void CheckAgainstSection(const FlowResult& r, const ExpectedSection& e) {
  EXPECT_EQ(r.egridActive, e.activeCells);
  ASSERT_EQ(r.egridZcorn.size(), e.zcorn.size());
  // The deck prints six decimals (5e-7 m) and the EGRID stores 32-bit
  // floats: half an ulp is 1.22e-4 m at the depths here, 2048 to 4096 m.
  size_t mismatches = 0;
  for (size_t n = 0; n < e.zcorn.size(); ++n)
    if (std::fabs(r.egridZcorn[n] - e.zcorn[n]) > 1.25e-4 && mismatches++ < 5)
      ADD_FAILURE() << "ZCORN[" << n << "] " << r.egridZcorn[n] << " vs " << e.zcorn[n];
  EXPECT_EQ(mismatches, 0u);
  double pv = PrtPoreVolume(r.prt);
  ASSERT_GT(pv, 0.0) << "no pore volume in the .PRT";
  // Flow's volumes come from those float32 corners: each cell's thickness
  // is off by up to 2.4e-4 m, which over 5600 cells adds to about 1e-4 of the
  // total (5.5e-6 seen); 0.1% leaves room.
  EXPECT_NEAR(pv, e.poreVolume, 0.001 * e.poreVolume);
  EXPECT_EQ(PrtSummaryCount(r.prt, "Errors"), 0);
  EXPECT_EQ(PrtSummaryCount(r.prt, "Warnings"), 0);
  EXPECT_EQ(r.reportRows, 38);            // the IMEX deck's report dates
  EXPECT_DOUBLE_EQ(r.lastTime, 3652.0);  // 1 Jan 1990 to 1 Jan 2000
  EXPECT_GT(r.fopt, 0.0);
}

// A model run that OPM Flow must read and run: its case name and the change
// to the start-up defaults (none for the default run).
struct FlowCase {
  const char* name;
  void (*adjust)();
};

class EclipseFlowTest : public ::testing::TestWithParam<FlowCase> {
 protected:
  void SetUp() override {
    flow_ = FindTool("flow");
    if (flow_.empty()) GTEST_SKIP() << "OPM Flow (flow) is not installed";
  }
  std::string flow_;
  MessageBoxRecorder boxes_;
};

TEST_P(EclipseFlowTest, RunsInFlowAndMatchesTheSection) {
  RunModel(GetParam().adjust);  // a null adjust leaves the defaults
  ExpectedSection e = ComputeExpected();
  ASSERT_GT(e.activeCells, 0);
  FlowResult r;
  RunFlow(flow_, GetParam().name, r);
  CheckAgainstSection(r, e);
  EXPECT_TRUE(boxes_.boxes().empty());
}

// The default run, and the second deck case (other wells, a shorter run
// with a faster sea-level cycle).
INSTANTIATE_TEST_SUITE_P(Cases, EclipseFlowTest,
                         ::testing::Values(FlowCase{"DEFAULT", nullptr}, FlowCase{"SECOND", SecondDeckCase}),
                         [](const ::testing::TestParamInfo<FlowCase>& c) { return std::string(c.param.name); });

// The completions: every layer, and only those, thicker than 0.1 m with a
// porosity above 0.05 and a permeability above 100 mD at the well's column.
TEST(EclipseDeck, WellsArePerforatedInTheLayersOfTheImexDeck) {
  RunModel();
  MessageBoxRecorder boxes;
  fs::path deck = ScratchDir("perforations") / "P.DATA";
  ASSERT_EQ(WriteEclipseDeck(deck.c_str()), 1);
  int ni = gParams.wellpositions[2] - gParams.wellpositions[0] + 1;
  std::vector<std::string> expected;
  for (int w = 0; w < 2; ++w) {
    int node = gParams.wellpositions[w == 0 ? 0 : 2];
    for (int k = 1; k < gParams.nframes; ++k) {
      int f = gParams.nframes - k;
      if (gErosionThickness[f][node] > 0.1 && gPoro[f][node] > 0.05 && gPerm[f][node] > 100.0)
        expected.push_back((w == 0 ? "'P-1' 1 1 " : "'I-2' " + std::to_string(ni) + " 1 ") +
                           std::to_string(k) + " " + std::to_string(k));
    }
  }
  ASSERT_FALSE(expected.empty());
  std::string text = ReadFile(deck);
  size_t at = text.find("\nCOMPDAT\n");
  ASSERT_NE(at, std::string::npos);
  std::stringstream lines(text.substr(at + 9, text.find("\n/", at) - at - 9));
  std::vector<std::string> written;
  std::string line;
  while (std::getline(lines, line)) {
    size_t open = line.find(" 'OPEN'");
    if (open != std::string::npos) written.push_back(line.substr(2, open - 2));
  }
  EXPECT_EQ(written, expected);
  EXPECT_NE(text.find("WECON\n  'P-1' 1.0 1* 0.1 2* 'WELL'"), std::string::npos);
  EXPECT_TRUE(boxes.boxes().empty());
}

// ---- refusals and failures: nothing runnable is written, a box says why ----

struct RefusalCase {
  const char* name;
  std::function<void()> spoil;  // applied to a finished default run
  const char* text;             // part of the box text
  const char* caption;
};

void ForEachStep(const std::function<void(int f)>& change) {
  for (int f = 1; f < gParams.nframes; ++f) change(f);
}

TEST(EclipseRefusals, Table) {
  const RefusalCase cases[] = {
      {"no run", [] { gSimDone = 0; }, "No simulation done.\nNothing to write.", "IMEX"},
      {"one column", [] { gParams.wellpositions[2] = gParams.wellpositions[0]; },
       "has 1 column(s).\nAn OPM Flow deck needs at least 2", "OPM Flow"},
      {"wells reversed", [] { std::swap(gParams.wellpositions[0], gParams.wellpositions[2]); },
       "has 0 column(s)", "OPM Flow"},
      {"well beyond the grid", [] { gParams.wellpositions[2] = static_cast<int16_t>(gParams.nx + 1); },
       "lie outside the grid (nodes 0 .. 100)", "OPM Flow"},
      {"producer too tight",
       [] { ForEachStep([](int f) { gPerm[f][gParams.wellpositions[0]] = 100.0; }); },
       "No layer at the producer (node 50) can be perforated", "OPM Flow"},
      {"producer layers too thin",
       [] {
         ForEachStep([](int f) {
           double& t = gErosionThickness[f][gParams.wellpositions[0]];
           if (t > 0.1) t = 0.1;
         });
       },
       "No layer at the producer (node 50) can be perforated", "OPM Flow"},
      {"injector too tight",
       [] { ForEachStep([](int f) { gPoro[f][gParams.wellpositions[2]] = 0.05; }); },
       "No layer at the injector (node 63) can be perforated", "OPM Flow"},
  };
  fs::path dir = ScratchDir("refusals");
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunModel();
    c.spoil();
    MessageBoxRecorder boxes;
    FileDialogScript dialog;
    fs::path deck = dir / (std::string("refused") + ".DATA");
    dialog.choose(deck.string());
    ExportEclipse(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(c.text), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
    EXPECT_FALSE(fs::exists(deck));
    if (std::string(c.caption) == "IMEX") {
      EXPECT_EQ(dialog.calls(), 0);
    }
  }
}

TEST(EclipseRefusals, NoLayersIsRefused) {
  RunModel([] { gParams.end_of_tms = gParams.dt - 1; });
  MessageBoxRecorder boxes;
  fs::path deck = ScratchDir("nolayers") / "x.DATA";
  EXPECT_EQ(WriteEclipseDeck(deck.c_str()), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "The run has no layers.\nNo OPM Flow deck was written.");
  EXPECT_FALSE(fs::exists(deck));
}

// A file that cannot be created, and a disk that fills while writing, are
// "WARNING" boxes and a result of 0, never a silent success.
TEST(EclipseRefusals, WriteFailuresAreReported) {
  RunModel();
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {{"/nonexistent-tarnek-dir/x.DATA", "No such file or directory"},
               {"/dev/full", "No space left on device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (std::string(c.path) == "/dev/full" && access(c.path, W_OK) != 0) continue;
    MessageBoxRecorder boxes;
    EXPECT_EQ(WriteEclipseDeck(c.path), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
    EXPECT_EQ(boxes.boxes()[0].text,
              std::string("Could not write the OPM Flow deck\n") + c.path + "\n" + c.reason);
  }
  struct stat info;
  if (stat("/dev/full", &info) == 0) {
    EXPECT_TRUE(S_ISCHR(info.st_mode));  // a device stays a device
  }
}

// ---- the command ----

TEST(EclipseCommand, DialogProposesADeckAndWritesTheChosenName) {
  RunModel();
  MessageBoxRecorder boxes;
  FileDialogScript dialog;
  fs::path dir = ScratchDir("command");
  dialog.choose((dir / "case").string());  // no extension: the .DATA type's is added
  ExportEclipse(nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(dialog.calls(), 1);
  EXPECT_EQ(dialog.lastTitle(), "Export to OPM Flow");
  EXPECT_EQ(dialog.lastSave(), 1);
  EXPECT_EQ(dialog.lastOverwritePrompt(), 1);
  EXPECT_EQ(dialog.lastProposedName(), "section.DATA");
  ASSERT_FALSE(dialog.lastFilters().empty());
  EXPECT_EQ(dialog.lastFilters()[0], "OPM Flow decks (*.DATA)|*.DATA");
  std::string deck = ReadFile(dir / "case.DATA");
  EXPECT_NE(deck.find("RUNSPEC"), std::string::npos);
  EXPECT_NE(deck.find("\nEND\n"), std::string::npos);
}

TEST(EclipseCommand, CancelWritesNothingAndADialogFailureIsAWarning) {
  RunModel();
  MessageBoxRecorder boxes;
  FileDialogScript dialog;
  dialog.cancel(0);
  ExportEclipse(nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  dialog.cancel(12291);
  ExportEclipse(nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "GetOpenFileName returned Error #12291");
  EXPECT_EQ(boxes.boxes()[0].caption, "WARNING");
}

}  // namespace
