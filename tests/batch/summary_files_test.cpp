// --summary and --trajectory: the files of the default run, read back by
// Python's json and csv modules, against the summary computed here; and the
// options that set the cutoffs, with their refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/summary.h"
#include "batch/batch.h"
#include "files/textfile.h"
#include "model/parameters.h"
#include "tests/support/recorder.h"
#include "tests/support/scratchdir.h"

namespace {

// The options keep pointers into the arguments, which therefore live on.
int Parse(std::vector<std::string> args, BatchOptions& options) {
  // The pointers are taken after the program name is inserted, since the insertion shifts the
  // strings. When the outer vector later grows, its inner vectors are moved with their buffers, so
  // the pointers from earlier calls still hold.
  static std::vector<std::vector<std::string>> kept;
  kept.push_back(std::move(args));
  std::vector<std::string>& held = kept.back();
  held.insert(held.begin(), "tarnek-batch");
  std::vector<char*> argv;
  for (std::string& arg : held) argv.push_back(arg.data());
  return ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(SummaryOptions, CutoffsAndNetRuleFromTheCommandLine) {
  // A result of 1 means the command line is accepted, 0 that it is refused. The last row ends
  // after the option itself, so its value is absent rather than empty.
  struct Case {
    std::vector<std::string> args;
    int result;
  } const cases[] = {
      {{"--summary", "out.json", "--trajectory", "t.csv"}, 1},
      {{"--net", "porosity"}, 1},
      {{"--net", "Sand"}, 0},
      {{"--perm-cutoff", "500"}, 1},
      {{"--perm-cutoff", "-1"}, 0},
      {{"--perm-cutoff", "5e2mD"}, 0},
      {{"--poro-cutoff", "0.3"}, 1},
      {{"--poro-cutoff", "1.5"}, 0},
      {{"--poro-cutoff", "nan"}, 0},
      {{"--grain-cutoff", ""}, 0},
      {{"--grain-cutoff"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // Fresh options for each row, so that a value accepted in one row cannot affect the next.
    BatchOptions options;
    EXPECT_EQ(Parse(c.args, options), c.result);
  }
  BatchOptions options;
  ASSERT_EQ(Parse({"--net", "all", "--grain-cutoff", "100", "--perm-cutoff", "750", "--poro-cutoff", "0.34"},
                  options),
            1);
  EXPECT_EQ(options.cutoffs.netRule, NetByAll);
  // Compared exactly: the typed text must give the same double as the literal here.
  EXPECT_EQ(options.cutoffs.grainCutoff, 100.0);
  EXPECT_EQ(options.cutoffs.permCutoff, 750.0);
  EXPECT_EQ(options.cutoffs.poroCutoff, 0.34);
}

TEST(SummaryFiles, JsonAndCsvOfTheDefaultRunReadBackByPython) {
  MessageBoxRecorder boxes;
  const std::string& dir = ScratchFolder();
  const std::string json = dir + "tarnek_summary.json", csv = dir + "tarnek_trajectory.csv";
  BatchOptions options;
  ASSERT_EQ(Parse({"--quiet", "--summary", json, "--trajectory", csv, "--perm-cutoff", "500"}, options), 1);
  // The batch run reports success with 0, whereas the parser and the summary report it with 1.
  ASSERT_EQ(RunBatch(options), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  SectionSummary s;
  // Computed after the run, from the model it left in memory, with the cutoffs the run itself was
  // given.
  ASSERT_EQ(ComputeSectionSummary(options.cutoffs, s), 1);

  const std::string script = dir + "tarnek_summary_check.py", out = dir + "tarnek_summary_check.txt";
  // The stream is a temporary, destroyed at the end of this statement. The script is therefore
  // flushed and closed before Python opens it.
  std::ofstream(script)
      << "import csv, json, sys\n"
         "d = json.load(open(sys.argv[1]))\n"
         "rows = list(csv.DictReader(open(sys.argv[2])))\n"
         "steps = d['steps']\n"
         "assert len(rows) == len(steps)\n"
         "for r, s in zip(rows, steps):\n"
         "    assert int(r['time_line']) == s['time_line'] and r['systems_tract'] == s['systems_tract'], r\n"
         // The CSV prints %.10g: half a unit of the tenth digit, 5e-10 relative.
         "    assert abs(float(r['shoreline_position']) - s['shoreline_m']) <= 1e-9 * abs(s['shoreline_m'])\n"
         "tracts = sum(t['bulk_m3'] for t in d['systems_tracts'])\n"
         "facies = sum(f['bulk_m3'] for f in d['facies'])\n"
         "print(len(steps), d['cutoffs']['permeability_mD'], repr(d['gross']['bulk_m3']), repr(tracts),\n"
         "      repr(facies), repr(d['net_to_gross']['sand']), repr(d['net_to_gross']['permeability']),\n"
         "      d['sand_bodies']['count'], int(d['sand_bodies']['first_and_third_well_joined']),\n"
         "      len(d['key_surfaces']), d['key_surfaces'][0]['surface'], d['unconformity_cells'])\n";
  // A failed assert or an exception in the script ends Python with a nonzero status, which stops
  // the test here. Only standard output goes to the file; a traceback appears in the test's own
  // output.
  const int status = std::system(("/usr/bin/python3 " + script + " " + json + " " + csv + " > " + out).c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(out);
  std::istringstream values(ReadWholeFile(out));
  int steps = 0, bodies = 0, joined = 0, surfaces = 0, unconformity = 0;
  double perm = 0, bulk = 0, tracts = 0, facies = 0, ntgSand = 0, ntgPerm = 0;
  std::string first;
  // The order must match the script's print call: twelve values separated by blanks, the surface
  // name being a single word.
  values >> steps >> perm >> bulk >> tracts >> facies >> ntgSand >> ntgPerm >> bodies >> joined >> surfaces >>
      first >> unconformity;
  // Catches a value that is absent or not numeric, which would otherwise leave zeros to be
  // compared below.
  ASSERT_FALSE(values.fail()) << ReadWholeFile(out);
  EXPECT_EQ(steps, gParams.nframes);
  EXPECT_EQ(perm, 500.0);
  EXPECT_EQ(bulk, s.gross.bulk);  // printed with repr: every digit
  // The rows group the same positive cell values otherwise: each sum within
  // N eps relative, 4.5e-12 for the run's 40400 cells; 1e-11 covers both.
  EXPECT_NEAR(tracts, bulk, 1e-11 * bulk);
  EXPECT_NEAR(facies, bulk, 1e-11 * bulk);
  // The ratios are printed with repr as well, so they too must come back bit for bit.
  EXPECT_EQ(ntgSand, s.ntgSand);
  EXPECT_EQ(ntgPerm, s.ntgPermeability);
  EXPECT_EQ(bodies, s.sandBodies);
  EXPECT_EQ(joined, s.wellsConnected);
  EXPECT_EQ(surfaces, static_cast<int>(s.surfaces.size()));
  // The script indexes the first key surface, so an empty list would already have failed as a
  // Python error.
  EXPECT_EQ(first, "MRS");
  EXPECT_EQ(unconformity, s.unconformityCells);
}

}  // namespace
