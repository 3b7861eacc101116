// OPM Flow runs of the section: the batch tool's --flow on the default
// section against OPM's own summary tool, the summary reader against the
// same tool on a second deck, damaged summaries, flow missing or failing,
// refused decks, and a cancel that ends and reaps the child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "flow/flowrun.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/support/deckrun.h"
#include "tests/support/recorder.h"

namespace {

namespace fs = std::filesystem;

// The rows OPM's summary tool prints for the vectors asked for (report
// steps with -r, every time step without).
std::vector<std::vector<double>> SummaryTool(const fs::path& smspec, const std::string& vectors,
                                             bool reportSteps) {
  std::string tool = FindTool("summary");
  EXPECT_FALSE(tool.empty()) << "OPM's summary tool is missing";
  // The table goes beside the SMSPEC under one fixed name, so a later call in the same folder
  // overwrites it. That does no harm, because the rows are read into memory before the function
  // returns.
  fs::path table = smspec.parent_path() / "summary-tool.txt";
  EXPECT_EQ(RunCommand(tool + (reportSteps ? " -r " : " ") + smspec.string() + " " + vectors +
                       " > " + table.string()),
            0);
  std::vector<std::vector<double>> rows;
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    // The inner loop stops either at the end of the line or at a word that is not a number. Only
    // the first case sets eof, so headings and lines with stray text are dropped: "10 20 abc"
    // gives two values but no row.
    if (!row.empty() && fields.eof()) rows.push_back(row);
  }
  return rows;
}

// The tool prints six decimals of each float: the reader's double of the
// same float is within half a unit, 5e-7; 1e-6 allows the print's rounding.
void ExpectSeriesMatchTool(const FlowSeries& s, const std::vector<std::vector<double>>& rows) {
  // The count is checked before anything is indexed. An ASSERT here leaves only this helper, so a
  // calling test still goes on to its next check.
  ASSERT_EQ(rows.size(), s.days.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 6u);
    // The order must be that of kToolVectors, since column c of the tool's row is compared with
    // entry c here.
    const double mine[] = {s.days[i], s.oilRate[i], s.oilTotal[i], s.waterCut[i], s.pressure[i],
                           s.producerBhp[i]};
    for (int c = 0; c < 6; ++c)
      ASSERT_NEAR(mine[c], rows[i][static_cast<size_t>(c)], 1e-6) << "row " << i << " column " << c;
  }
}

// TIME comes first, then the five vectors in the order of the CSV's first six columns. Two tests
// compare by position, so a change here must be matched in ExpectSeriesMatchTool and in the CSV.
constexpr const char* kToolVectors = "TIME FOPR FOPT FWCT FPR WBHP:P-1";

// Splits at every comma and knows nothing of quotes, which is enough for the numeric summary
// table. An empty last field is lost: "a,b," gives two fields. A table with quoted run labels
// can't be read this way.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// A stand-in for flow: a shell script with the given body, made executable.
std::string StandIn(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::path script = dir / name;
  // The unnamed stream is destroyed at the end of this statement, which closes the script. It has
  // to be closed before it is run, as Linux refuses to execute a file that is still open for
  // writing.
  std::ofstream(script) << "#!/bin/sh\n" << body;
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

// Sets TARNEK_FLOW for one test.
class FlowProgram {
 public:
  explicit FlowProgram(const std::string& path) {
    const char* old = std::getenv(kFlowExecutableVariable);
    had_ = old != nullptr;
    // The value is copied because the pointer from getenv may no longer hold once setenv changes
    // the same variable.
    if (old) old_ = old;
    setenv(kFlowExecutableVariable, path.c_str(), 1);
  }
  ~FlowProgram() {
    // had_ keeps a variable that was unset apart from one set to an empty text, so that each is
    // put back as it was.
    if (had_)
      setenv(kFlowExecutableVariable, old_.c_str(), 1);
    else
      unsetenv(kFlowExecutableVariable);
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Both programs are needed: flow makes the files, and the summary tool gives the numbers they are
// checked against.
bool FlowInstalled() { return !FindTool("flow").empty() && !FindTool("summary").empty(); }

// ---- the default section through the batch tool ---------------------------------

class BatchFlow : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share one flow run and its folder. It also runs when
  // flow is not installed, hence the early return; SetUp then skips each test.
  static void SetUpTestSuite() {
    if (!FlowInstalled()) return;
    const char* batch = std::getenv("TARNEK_BATCH");
    ASSERT_NE(batch, nullptr) << "TARNEK_BATCH names the batch tool";
    dir_ = ScratchDir("batch-default");
    status_ = RunCommand(std::string(batch) + " --quiet --flow " + dir_.string() + " 2> " +
                         (dir_ / "stderr.txt").string());
  }
  void SetUp() override {
    if (!FlowInstalled()) GTEST_SKIP() << "OPM Flow (flow, summary) is not installed";
  }
  // Static, because each test gets a fixture object of its own while the finished run has to
  // outlive them all.
  static fs::path dir_;
  static int status_;
};
fs::path BatchFlow::dir_;
// Stays -1 if the set-up stops before the tool is run, so the tests that ask for status 0 fail
// instead of reading an empty folder.
int BatchFlow::status_ = -1;

TEST_F(BatchFlow, FinalFoptIsSummaryToolsAndRecoveryIsAFraction) {
  ASSERT_EQ(status_, 0) << ReadFile(dir_ / "stderr.txt");
  // Report steps are asked for because the CSV has one row for each of them; the last rows of both
  // are then the same day. With two vectors, FOPT is column 1 here but column 2 in the CSV.
  auto tool = SummaryTool(dir_ / "SECTION.SMSPEC", "TIME FOPT", true);
  ASSERT_FALSE(tool.empty());
  auto csv = ReadCsv(dir_ / kFlowSummaryCsvName);
  ASSERT_GE(csv.size(), 2u);
  EXPECT_EQ(csv[0][0], "TIME (days)");
  EXPECT_EQ(csv[0][2], "FOPT (sm3)");
  EXPECT_EQ(csv[0][6], "recovery factor");
  double fopt = std::stod(csv.back()[2]);
  EXPECT_DOUBLE_EQ(fopt, tool.back()[1]);  // the same six decimals
  EXPECT_DOUBLE_EQ(std::stod(csv.back()[0]), tool.back()[0]);
  double rf = std::stod(csv.back()[6]);
  EXPECT_GT(rf, 0.0);
  EXPECT_LT(rf, 1.0);

  // The figures on stderr: FOPT as in the CSV, a recovery factor, the two times.
  std::string err = ReadFile(dir_ / "stderr.txt");
  char expected[64];
  // The expected text is built from the CSV's own figure, so the stderr line and the table can't
  // drift apart unnoticed.
  std::snprintf(expected, sizeof expected, "FOPT: %.3f sm3\n", fopt);
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  std::snprintf(expected, sizeof expected, "Recovery factor: %.6f\n", rf);
  EXPECT_NE(err.find(expected), std::string::npos) << err;
  // Only the labels of the two times are checked here, not the values after them. The times
  // themselves are worked through in BreakthroughAndPressureLimitTimes.
  EXPECT_NE(err.find("Water breakthrough (water cut 0.01): "), std::string::npos) << err;
  EXPECT_NE(err.find("Producer at its pressure limit (150 bar): "), std::string::npos) << err;
}

TEST_F(BatchFlow, CsvHasOneRowPerReportStep) {
  ASSERT_EQ(status_, 0) << ReadFile(dir_ / "stderr.txt");
  auto tool = SummaryTool(dir_ / "SECTION.SMSPEC", kToolVectors, true);
  auto csv = ReadCsv(dir_ / kFlowSummaryCsvName);
  ASSERT_EQ(csv.size(), tool.size() + 1);  // the header, then the report steps
  EXPECT_EQ(tool.size(), 38u);             // the deck's report dates
  for (size_t i = 0; i < tool.size(); ++i) {
    // Six columns for kToolVectors and a seventh for the recovery factor, which the summary tool
    // does not print and the loop below leaves out.
    ASSERT_EQ(csv[i + 1].size(), 7u);
    for (size_t c = 0; c < 6; ++c) EXPECT_DOUBLE_EQ(std::stod(csv[i + 1][c]), tool[i][c]);
  }
}

// The reader on the default run's files, every step and the report steps.
TEST_F(BatchFlow, ReaderMatchesSummaryToolOnTheDefaultDeck) {
  ASSERT_EQ(status_, 0);
  MessageBoxRecorder boxes;
  FlowResult r;
  // The batch tool wrote these files in a process of its own; here the reader is called directly
  // on them, so all its series can be checked and not only the CSV's report steps.
  ASSERT_EQ(ReadFlowSummary(dir_.c_str(), &r), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectSeriesMatchTool(r.reports, SummaryTool(dir_ / "SECTION.SMSPEC", kToolVectors, true));
  ExpectSeriesMatchTool(r.steps, SummaryTool(dir_ / "SECTION.SMSPEC", kToolVectors, false));
  // Oil in place from the summary: FOIP + FOPT stays the oil of the start.
  auto foip = SummaryTool(dir_ / "SECTION.SMSPEC", "TIME FOIP FOPT", true);
  // Flow balances mass to its solver's tolerance at each step, not exactly:
  // the sum drifts by about 1e-5 over the run; 1e-4 leaves room, not a lost cell.
  for (const auto& row : foip) EXPECT_NEAR(row[1] + row[2], r.oilInPlace, 1e-4 * r.oilInPlace);
}

// Exit status 1 and flow's own error on stderr when flow fails.
TEST_F(BatchFlow, FailingFlowIsExitOneWithItsError) {
  const char* batch = std::getenv("TARNEK_BATCH");
  ASSERT_NE(batch, nullptr);
  // The script finds its output folder in the --output-dir argument and leaves a PRT there, so the
  // tool has an error to quote. TARNEK_FLOW is set through env for that one command, which leaves
  // this process's environment alone.
  fs::path dir = ScratchDir("batch-failing");
  // Writes a PRT as flow does and ends with status 1.
  std::string failing = StandIn(dir, "failing-flow",
                                "for a; do case $a in --output-dir=*) out=${a#--output-dir=};; esac; done\n"
                                "printf 'Reading deck\\n\\nError: Unknown keyword: BOGUS\\n\\n"
                                "Error summary:\\nErrors 1\\n' > \"$out/SECTION.PRT\"\n"
                                "echo 'flow says goodbye'\nexit 1\n");
  fs::path err = dir / "stderr.txt";
  int status = RunCommand("env TARNEK_FLOW=" + failing + " " + batch + " --quiet --flow " +
                          (dir / "run").string() + " 2> " + err.string());
  EXPECT_EQ(status, 1);
  std::string text = ReadFile(err);
  EXPECT_NE(text.find("OPM Flow ended with exit status 1."), std::string::npos) << text;
  EXPECT_NE(text.find("Error: Unknown keyword: BOGUS"), std::string::npos) << text;
  // The box has to quote the error line itself and leave out the count that follows it in the PRT.
  EXPECT_EQ(text.find("Error summary"), std::string::npos) << text;
  EXPECT_NE(text.find((dir / "run").string()), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "run" / kFlowSummaryCsvName));
}

// SIGTERM to the batch tool while flow runs: flow is ended and reaped, the
// tool exits with 128 + 15 and says --flow was interrupted.
TEST_F(BatchFlow, SignalToTheToolEndsFlow) {
  const char* batch = std::getenv("TARNEK_BATCH");
  ASSERT_NE(batch, nullptr);
  fs::path dir = ScratchDir("batch-signal");
  // The script writes its own process id and then becomes sleep through exec, keeping that id. The
  // number in flow.pid is therefore that of the sleeping process, not of a shell waiting for it.
  fs::path flowPid = dir / "flow.pid", batchPid = dir / "batch.pid", status = dir / "status";
  std::string sleeping = StandIn(dir, "sleeping-flow", "echo $$ > " + flowPid.string() + "\nexec sleep 60\n");
  // The tool runs in the background so that the shell can note its process id, then wait for it
  // and write its exit status. The status file thus appears only after the tool has ended.
  std::string script = "env TARNEK_FLOW=" + sleeping + " " + batch + " --quiet --flow " +
                       (dir / "run").string() + " 2> " + (dir / "stderr.txt").string() +
                       " & echo $! > " + batchPid.string() + "; wait $!; echo $? > " + status.string();
  std::ofstream(dir / "run.sh") << script << "\n";
  // The trailing & makes system return at once; its 0 says that the shell was started and nothing
  // about the tool's result.
  ASSERT_EQ(std::system(("sh " + (dir / "run.sh").string() + " &").c_str()), 0);
  // Polls every 20 ms, at most 6000 times, or about 120 s. The size is checked as well because the
  // shell creates the file before echo has written to it, and an empty file would make stol throw.
  auto waitFor = [](const fs::path& file) {
    for (int i = 0; i < 6000 && !(fs::exists(file) && fs::file_size(file) > 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(file) && fs::file_size(file) > 0;
  };
  // Waiting for flow's id first makes sure the child is running when the signal is sent.
  ASSERT_TRUE(waitFor(flowPid));
  ASSERT_TRUE(waitFor(batchPid));
  pid_t tool = static_cast<pid_t>(std::stol(ReadFile(batchPid)));
  pid_t child = static_cast<pid_t>(std::stol(ReadFile(flowPid)));
  ASSERT_EQ(kill(tool, SIGTERM), 0);
  ASSERT_TRUE(waitFor(status));
  // 128 + 15 is 143. A shell reports the same number for a process killed outright by SIGTERM, so
  // the text on stderr is checked too.
  EXPECT_EQ(std::stoi(ReadFile(status)), 128 + SIGTERM);
  errno = 0;
  // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but is
  // not yet reaped still exists, so ESRCH means it is gone altogether.
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  std::string err = ReadFile(dir / "stderr.txt");
  EXPECT_NE(err.find("--flow"), std::string::npos) << err;
  EXPECT_EQ(err.find("OPM Flow ended"), std::string::npos) << err;  // no failure box
}

// ---- the reader on a second deck, and on damaged files -----------------------------

class FlowReader : public ::testing::Test {
 protected:
  // Runs the model in this process and flow once on its deck. The tests read the folder and
  // result_ and must not change them; the damage cases work on copies.
  static void SetUpTestSuite() {
    if (!FlowInstalled()) return;
    RunModel(SecondDeckCase);
    dir_ = ScratchDir("second");
    MessageBoxRecorder boxes;
    ok_ = RunFlowOnSection(dir_.c_str(), &result_);
    // The recorder keeps the boxes to itself, so they are printed here; otherwise a failed run
    // would show only as ok_ being 0.
    for (const RecordedBox& box : boxes.boxes()) std::fprintf(stderr, "%s\n", box.text.c_str());
  }
  void SetUp() override {
    if (!FlowInstalled()) GTEST_SKIP() << "OPM Flow (flow, summary) is not installed";
    ASSERT_EQ(ok_, 1);
  }
  static fs::path dir_;
  static int ok_;
  static FlowResult result_;
};
fs::path FlowReader::dir_;
int FlowReader::ok_ = 0;
FlowResult FlowReader::result_;

TEST_F(FlowReader, ReaderMatchesSummaryToolOnASecondDeck) {
  fs::path smspec = dir_ / "SECTION.SMSPEC";
  // These series come from the run itself, not from a separate call of ReadFlowSummary, so the
  // whole path from deck to result is covered.
  ExpectSeriesMatchTool(result_.reports, SummaryTool(smspec, kToolVectors, true));
  ExpectSeriesMatchTool(result_.steps, SummaryTool(smspec, kToolVectors, false));
  EXPECT_GT(result_.recoveryFactor, 0.0);
  EXPECT_LT(result_.recoveryFactor, 1.0);
  EXPECT_DOUBLE_EQ(result_.recoveryFactor, result_.finalOilTotal / result_.oilInPlace);
  EXPECT_DOUBLE_EQ(result_.endDays, 3652.0);
  // The deck's name and the CSV beside flow's files.
  EXPECT_TRUE(fs::exists(dir_ / kFlowDeckName));
  EXPECT_EQ(ReadCsv(dir_ / kFlowSummaryCsvName).size(), result_.reports.days.size() + 1);
}

// One way of spoiling a summary and the text the reader must answer with. Each case gets its own
// copy of the good files.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& dir)> damage;  // applied to a copy of the good files
  const char* text;                                  // part of the one box
};

TEST_F(FlowReader, EmptyTruncatedOrMissingSummaryIsAClearError) {
  const fs::path good = dir_;
  // Writes the first keep bytes of the good file over the copy in dir. A negative keep counts from
  // the end: -3 on a file of 1000 bytes keeps 997.
  auto truncate = [good](const fs::path& dir, const char* file, long long keep) {
    std::string bytes = ReadFile(good / file);
    if (keep < 0) keep += static_cast<long long>(bytes.size());
    std::ofstream(dir / file, std::ios::binary) << bytes.substr(0, static_cast<size_t>(keep));
  };
  // A file of one byte is expected to count as empty, just like one of none; a file cut later is
  // damaged. Either file missing gives the same "missing" text, because the reader needs both.
  const DamageCase cases[] = {
      {"empty UNSMRY", [&](const fs::path& d) { truncate(d, "SECTION.UNSMRY", 0); },
       "The OPM Flow summary file is empty:"},
      {"one byte of UNSMRY", [&](const fs::path& d) { truncate(d, "SECTION.UNSMRY", 1); },
       "The OPM Flow summary file is empty:"},
      {"UNSMRY cut in its first record", [&](const fs::path& d) { truncate(d, "SECTION.UNSMRY", 100); },
       "The OPM Flow summary file is truncated or damaged:"},
      {"UNSMRY cut in half", [&](const fs::path& d) { truncate(d, "SECTION.UNSMRY", 5000); },
       "The OPM Flow summary file is truncated or damaged:"},
      {"UNSMRY short of its last bytes", [&](const fs::path& d) { truncate(d, "SECTION.UNSMRY", -3); },
       "The OPM Flow summary file is truncated or damaged:"},
      {"no UNSMRY", [&](const fs::path& d) { fs::remove(d / "SECTION.UNSMRY"); },
       "The OPM Flow summary is missing:"},
      {"no SMSPEC", [&](const fs::path& d) { fs::remove(d / "SECTION.SMSPEC"); },
       "The OPM Flow summary is missing:"},
      {"empty SMSPEC", [&](const fs::path& d) { truncate(d, "SECTION.SMSPEC", 0); },
       "The OPM Flow summary file is empty:"},
      {"SMSPEC cut", [&](const fs::path& d) { truncate(d, "SECTION.SMSPEC", -10); },
       "The OPM Flow summary file is truncated or damaged:"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = ScratchDir("damaged");
    // copy_file throws if the target exists, so the folder must not hold the files of the case
    // before.
    for (const char* file : {"SECTION.SMSPEC", "SECTION.UNSMRY"}) fs::copy_file(good / file, dir / file);
    c.damage(dir);
    MessageBoxRecorder boxes;
    FlowResult r;
    // A mark to show whether the reader writes to the caller's result before it has failed. It
    // must still be 123 afterwards.
    r.finalOilTotal = 123.0;
    EXPECT_EQ(ReadFlowSummary(dir.c_str(), &r), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(c.text), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(boxes.boxes()[0].caption, "OPM Flow");
    EXPECT_DOUBLE_EQ(r.finalOilTotal, 123.0);  // untouched
  }
}

// ---- failures before and around flow ------------------------------------------------

TEST(FlowRun, MissingFlowNamesItsDebianPackage) {
  // The deck needs a finished run. With one in place, the single box can only be about the missing
  // program.
  RunModel();
  fs::path dir = ScratchDir("missing");
  FlowProgram program((dir / "no-such-flow").string());
  MessageBoxRecorder boxes;
  FlowResult r;
  EXPECT_EQ(RunFlowOnSection((dir / "run").c_str(), &r), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("libopm-simulators-bin"), std::string::npos);
  EXPECT_NE(boxes.boxes()[0].text.find("no-such-flow"), std::string::npos);
  EXPECT_EQ(boxes.boxes()[0].caption, "OPM Flow");
}

// The export's refusals, and flow is never started.
TEST(FlowRun, RefusedDecksAreTheExportsBoxesAndFlowDoesNotStart) {
  struct Refusal {
    const char* name;
    std::function<void()> spoil;
    const char* text;
  };
  // Each spoil changes the model's globals after a good run: the first and last wells are swapped,
  // the producer's column gets a permeability that leaves no layer to perforate, or the run is
  // marked as not done.
  const Refusal cases[] = {
      {"wells reversed", [] { std::swap(gParams.wellpositions[0], gParams.wellpositions[2]); },
       "has 0 column(s)"},
      {"no perforable layer",
       [] { for (int f = 1; f < gParams.nframes; ++f) gPerm[f][gParams.wellpositions[0]] = 100.0; },
       "No layer at the producer (node 50) can be perforated"},
      {"no run", [] { gSimDone = 0; }, "No simulation done.\nNothing to write."},
  };
  fs::path dir = ScratchDir("refused");
  // The script's only act is to create this file, so its absence proves that flow was not started.
  std::string marker = (dir / "started").string();
  FlowProgram program(StandIn(dir, "marking-flow", "touch " + marker + "\n"));
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // The spoils write to globals, so the model is run anew before each one.
    RunModel();
    c.spoil();
    MessageBoxRecorder boxes;
    FlowResult r;
    EXPECT_EQ(RunFlowOnSection((dir / "run").c_str(), &r), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(c.text), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(dir / "run" / kFlowDeckName));
  }
}

// flow gets the deck and the output folder as two arguments, a path with a
// space and a quote kept whole; its output comes line by line.
TEST(FlowRun, ArgumentsAreAVectorAndOutputComesByLines) {
  RunModel();
  fs::path dir = ScratchDir("args");
  // A command line passed through a shell would split at the space and trip over the quote. The
  // script echoes each argument on a line of its own, which shows where one ends and the next
  // begins.
  fs::path run = dir / "it's a run";
  std::string echoing = StandIn(dir, "echoing-flow",
                                "for a; do echo \"arg:$a\"; done\necho 'Report step  3/38 at day 90/3652'\n"
                                "echo \"mpi:$OMPI_MCA_ess_singleton_isolated\"\nexit 7\n");
  FlowProgram program(echoing);
  const char* threads = std::getenv("OMP_NUM_THREADS");
  // Copied before the variable is changed, as the pointer from getenv may not hold after that. It
  // is put back before flow is run.
  const std::string userThreads = threads ? threads : "";
  unsetenv("OMP_NUM_THREADS");
  std::vector<std::string> env = FlowExtraEnvironment();
  EXPECT_NE(std::find(env.begin(), env.end(), "OMP_NUM_THREADS=1"), env.end());
  setenv("OMP_NUM_THREADS", "3", 1);
  env = FlowExtraEnvironment();
  EXPECT_EQ(std::find(env.begin(), env.end(), "OMP_NUM_THREADS=1"), env.end());  // the user's choice
  if (userThreads.empty())
    unsetenv("OMP_NUM_THREADS");
  else
    setenv("OMP_NUM_THREADS", userThreads.c_str(), 1);
  std::vector<std::string> lines;
  MessageBoxRecorder boxes;
  FlowResult r;
  // The lambda captures nothing so that it can be passed as a plain function pointer; the list to
  // fill travels through the context pointer instead.
  auto collect = [](const char* line, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(line);
  };
  EXPECT_EQ(RunFlowOnSectionWith(run.c_str(), &r, collect, &lines, nullptr), 0);
  const std::vector<std::string> expected = {"arg:" + (run / kFlowDeckName).string(),
                                             "arg:--output-dir=" + run.string(),
                                             "Report step  3/38 at day 90/3652", "mpi:1"};
  // Comparing the whole list also proves that there are exactly two arguments, with the deck
  // first, and that the lines come in order without their line ends.
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(boxes.boxes().size(), 1u);  // exit 7, no PRT: the output's tail
  EXPECT_NE(boxes.boxes()[0].text.find("OPM Flow ended with exit status 7.\n\nIts last output:\n"),
            std::string::npos)
      << boxes.boxes()[0].text;
  EXPECT_NE(boxes.boxes()[0].text.find("mpi:1"), std::string::npos);
}

// Cancel ends a child that sleeps, reaps it, and shows nothing.
TEST(FlowRun, CancelEndsAndReapsASleepingChild) {
  RunModel();
  fs::path dir = ScratchDir("cancel");
  fs::path pidFile = dir / "pid";
  FlowProgram program(StandIn(dir, "sleeping-flow", "echo $$ > " + pidFile.string() + "\nexec sleep 600\n"));
  // Atomic because the canceller thread sets it while the run reads it on this one.
  std::atomic<int> cancel{0};
  // Waits for the script's id so that there is a child to cancel, then 200 ms more for it to reach
  // its sleep. If no id appears within about 120 s it cancels all the same.
  std::thread canceller([&] {
    for (int i = 0; i < 6000 && !(fs::exists(pidFile) && fs::file_size(pidFile) > 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = 1;
  });
  MessageBoxRecorder boxes;
  FlowResult r;
  auto start = std::chrono::steady_clock::now();
  int ok = RunFlowOnSectionWith((dir / "run").c_str(), &r, nullptr, nullptr, &cancel);
  auto took = std::chrono::steady_clock::now() - start;
  // Has to come before canceller goes out of scope, since destroying a thread that was not joined
  // ends the program.
  canceller.join();
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(boxes.boxes().empty());
  // The bound must stay above the 120 s the canceller may spend waiting for the id.
  EXPECT_LT(took, std::chrono::seconds(180));  // well before the stand-in's 600 s
  pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);  // gone and reaped: no zombie is left
  EXPECT_EQ(errno, ESRCH);
}

// ---- pieces --------------------------------------------------------------------

TEST(FlowPieces, ReportStepLines) {
  struct Line {
    const char* text;
    int ok, step, count;
  };
  // A line counts only if it begins, after optional blanks, with "Report step" and then a step, a
  // slash and a count above zero. Step 0 is valid, and text after the count is ignored. Flow's
  // other lines that mention a report step must be refused.
  const Line lines[] = {
      {"Report step  0/38 at day 0/3652, date = 01-Jan-1990", 1, 0, 38},
      {"Report step 37/38 at day 3468/3652, date = 01-Jul-1999", 1, 37, 38},
      {"  Report step 5/7", 1, 5, 7},
      {"Complete report step 1 (4 DAYS) at 1990-01-05 (0 DAYS)", 0, 0, 0},
      {"Initializing report step 2/38 at 1990-01-05 (0 DAYS) line 26676", 0, 0, 0},
      {"Report step x/38", 0, 0, 0},
      {"Report step 3/0", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    // No accepted line has -1, so a parser that returned 1 without setting the numbers would be
    // caught.
    int step = -1, count = -1;
    EXPECT_EQ(ParseFlowReportStep(l.text, &step, &count), l.ok);
    if (l.ok) {
      EXPECT_EQ(step, l.step);
      EXPECT_EQ(count, l.count);
    }
  }
  EXPECT_EQ(ParseFlowReportStep(nullptr, nullptr, nullptr), 0);
}

// Builds a result holding only what the figures are worked out from. Oil grows by 10 per step
// against 100 in place, so four steps end at 40 and a recovery of 0.4. The three lists must be
// equally long.
FlowResult Synthetic(const std::vector<double>& days, const std::vector<double>& cut,
                     const std::vector<double>& bhp) {
  FlowResult r;
  r.steps.days = days;
  r.steps.waterCut = cut;
  r.steps.producerBhp = bhp;
  for (size_t i = 0; i < days.size(); ++i) r.steps.oilTotal.push_back(10.0 * static_cast<double>(i + 1));
  r.oilInPlace = 100.0;
  return r;
}

// Breakthrough and the pressure limit are interpolated between the steps
// that bracket them; a run that never gets there says so.
TEST(FlowPieces, BreakthroughAndPressureLimitTimes) {
  struct Case {
    const char* name;
    std::vector<double> cut, bhp;
    double breakthrough, limit;
  };
  const std::vector<double> days = {10, 20, 30, 40};
  // Breakthrough is at water cut 0.01, and the 150 bar limit counts as reached at 150.01. In
  // "between steps" the cut goes from 0 to 0.02 over days 20 to 30, so 0.01 falls on day 25; the
  // pressure drops 59.98 from 180, and 29.99 of that is half, again day 25. A value reached at the
  // first step gives that step's day.
  const Case cases[] = {
      {"never", {0, 0, 0.005, 0.009}, {200, 180, 160, 151}, -1, -1},
      {"between steps", {0, 0, 0.02, 0.5}, {200, 180, 120.02, 150}, 25, 25},
      {"at the first step", {0.3, 0.4, 0.5, 0.6}, {150, 150, 150, 150}, 10, 10},
      {"exactly on a step", {0, 0.01, 0.1, 0.2}, {170, 150.01, 150, 150}, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowResult r = Synthetic(days, c.cut, c.bhp);
    ComputeFlowFigures(&r);
    // Interpolated from decimal inputs: within a few ulps of the day.
    EXPECT_DOUBLE_EQ(r.breakthroughDays, c.breakthrough);
    EXPECT_DOUBLE_EQ(r.pressureLimitDays, c.limit);
    EXPECT_DOUBLE_EQ(r.finalOilTotal, 40.0);
    EXPECT_DOUBLE_EQ(r.recoveryFactor, 0.4);
    EXPECT_DOUBLE_EQ(r.endDays, 40.0);
    ASSERT_EQ(r.steps.recovery.size(), 4u);
    EXPECT_DOUBLE_EQ(r.steps.recovery[0], 0.1);
  }
  // A negative time is how the figures say that the event did not happen; other times are rounded
  // to one decimal.
  EXPECT_EQ(FormatFlowDays(-1.0), "never");
  EXPECT_EQ(FormatFlowDays(27.46), "27.5");
}

TEST(FlowPieces, FiguresTableCsvQuotesLabels) {
  // The cut rises from 0 to 0.5 over ten days and passes 0.01 after 0.2 of a day, hence 10.2. The
  // pressure comes to 150.01 at day 19.998, which prints as 20.0, like the end of the run.
  FlowResult a = Synthetic({10, 20}, {0, 0.5}, {200, 150});
  ComputeFlowFigures(&a);
  std::string csv = FlowFiguresCsv({{"default", &a}, {"amplitude_sl 8, dt 2500", &a}});
  std::istringstream lines(csv);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(header.rfind("run,FOPT (sm3),oil initially in place (sm3),recovery factor,", 0), 0u);
  EXPECT_EQ(first, "default,20.000,100.000,0.200000,10.2,20.0,20.0");
  // Without the quotes the comma in the label would push every figure of this row one column to
  // the right.
  EXPECT_EQ(second.rfind("\"amplitude_sl 8, dt 2500\",20.000", 0), 0u);
}

// The limit the figures use is the deck's: the producer's WCONPROD line.
TEST(FlowPieces, ProducerAndLimitAreTheDecks) {
  RunModel();
  fs::path dir = ScratchDir("deck");
  MessageBoxRecorder boxes;
  ASSERT_EQ(WriteFlowDeck(dir.c_str()), 1);
  std::string deck = ReadFile(dir / kFlowDeckName);
  char line[128];
  // The expected line is built from the same name and limit that the figures use, so a change on
  // one side only fails here. In the deck's syntax 4* leaves four items at their defaults, which
  // puts the limit in the place of the bottom hole pressure.
  std::snprintf(line, sizeof line, "WCONPROD\n  '%s' 'OPEN' 'ORAT' 75.0 4* %.1f /", kFlowProducer,
                FlowProducerBhpLimit());
  EXPECT_NE(deck.find(line), std::string::npos);
}

}  // namespace

namespace {

TEST(FlowPieces, RunLabelsNameWhatDiffersFromTheFirstRun) {
  SetModelDefaults();
  // A copy, so the first run stays as it was. The changes to p below add up from one label to the
  // next.
  const ModelParameters first = gParams;
  ModelParameters p = first;
  EXPECT_EQ(FlowRunLabel(1, first, nullptr), "run 1");
  EXPECT_EQ(FlowRunLabel(2, p, &first), "run 2: as run 1");
  p.amplitude_sl = 8;
  EXPECT_EQ(FlowRunLabel(3, p, &first), "run 3: amplitude_sl 8");
  p.dt = 2500;
  p.wellpositions[0] = 48;
  // The changes are listed in a fixed order, not the order they were made in: dt was changed after
  // amplitude_sl. Moving one well lists all three positions.
  EXPECT_EQ(FlowRunLabel(4, p, &first), "run 4: dt 2500, amplitude_sl 8, wells 48 56 63");
  p.phase_ss = 0.5;
  p.nx = 120;
  // Five things differ by now: nx, dt, amplitude_sl, the wells and phase_ss. Three are named and
  // the rest are counted, which keeps the label short.
  EXPECT_EQ(FlowRunLabel(5, p, &first), "run 5: nx 120, dt 2500, amplitude_sl 8, +2 more");
}

}  // namespace
