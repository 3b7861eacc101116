// The plan file, the sample drawn from it and the sensitivity figures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ensemble/charts.h"
#include "ensemble/metrics.h"
#include "ensemble/plan.h"
#include "ensemble/results.h"
#include "tests/support/recorder.h"

namespace {

// Files in a folder of this process's own (other checkouts may run the
// same tests at the same time).
std::string WriteFile(const std::string& name, const std::string& text) {
  // The process id keeps runs apart, while calls within one process share the folder. A file
  // written by one call therefore lies beside the files of later calls, which the table cases rely
  // on.
  const std::string dir = testing::TempDir() + "/tarnek_plan_" + std::to_string(getpid());
  // The result is not looked at because a second call finds the folder already there. Opening with
  // "w" then empties a file of the same name, so a name can be used again for the next case.
  mkdir(dir.c_str(), 0777);
  const std::string path = dir + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

// One plan that must be refused. In cases, text is the whole plan and expected follows the plan's
// path directly. In tables, text is the name of a CSV file and expected may stand anywhere in the
// message.
struct PlanCase {
  const char* what;
  std::string text;
  std::string expected;  // the start of the message after the file name
};

// Each plan must make ReadEnsemblePlan return 0 and show exactly one message box. Line numbers
// count from 1, and a key that is absent altogether, such as members, is reported without a line.
TEST(EnsemblePlan, ErrorsNameTheFileTheLineAndTheKey) {
  WriteFile("plan_table_bad_header.csv", "amplitude_sl,bogus\n5,1\n");
  WriteFile("plan_table_bad_row.csv", "amplitude_sl,dy\n# comment\n5,0.5\n4\n");
  WriteFile("plan_table_bad_number.csv", "amplitude_sl,nx\n5,100\n4,10.5\n");
  const std::string lhs = "members = 10\nseed = 3\n[parameters]\n";
  const PlanCase cases[] = {
      {"unknown top key", "members = 10\nsede = 3\n", ", line 2, key sede: unknown key"},
      {"unknown parameter", lhs + "amplitude = { min = 1, max = 2 }\n",
       ", line 4, key parameters.amplitude: unknown parameter"},
      {"empty range", lhs + "dy = { min = 0.5, max = 0.5 }\n",
       ", line 4, key parameters.dy: the range is empty (min 0.5 is not below max 0.5)"},
      {"reversed range", "members = 10\n[parameters.dy]\nmin = 0.6\nmax = 0.4\n",
       ", line 4, key parameters.dy: the range is empty"},
      {"unknown key in a range", lhs + "dy = { min = 0.4, max = 0.6, step = 1 }\n",
       ", line 4, key parameters.dy.step: unknown key"},
      {"text for a number", lhs + "dy = { min = \"low\", max = 0.6 }\n",
       ", line 4, key parameters.dy.min: must be a number"},
      {"empty list", lhs + "dy = []\n", ", line 4, key parameters.dy: the list of values is empty"},
      {"integer field", lhs + "nx = { min = 80, max = 120.5 }\n",
       ", line 4, key parameters.nx.max: must be a whole number"},
      {"levels without a grid", lhs + "dy = { min = 0.4, max = 0.6, levels = 3 }\n",
       ", line 4, key parameters.dy.levels: levels belong to sampling = \"grid\""},
      {"grid without levels", "sampling = \"grid\"\n[parameters]\ndy = { min = 0.4, max = 0.6 }\n",
       ", line 3, key parameters.dy: a grid needs levels"},
      {"grid count differs", "sampling = \"grid\"\nmembers = 5\n[parameters]\ndy = [0.4, 0.5]\n",
       ", line 2, key members: the grid has 2 members, the plan says 5"},
      {"no members", "[parameters]\ndy = { min = 0.4, max = 0.6 }\n",
       ", key members: a Latin hypercube needs the number of members"},
      {"nothing varied", "members = 4\n", ", key parameters: no parameter is varied"},
      {"unknown sampling", "sampling = \"random\"\n", ", line 1, key sampling: must be"},
      {"negative members", "members = -4\n", ", line 1, key members: must be 1 to 10000000"},
      {"unknown metric", "metric = \"ntg\"\n" + lhs + "dy = [0.5]\n", ", line 1, key metric: unknown metric"},
      {"unknown output", lhs + "dy = [0.5]\n[outputs]\nmovies = true\n",
       ", line 6, key outputs.movies: unknown key"},
      {"picture type", lhs + "dy = [0.5]\n[outputs]\npictures = [\"gif\"]\n",
       ", line 6, key outputs.pictures: picture types are"},
      {"curve file that does not load", lhs + "sea_level_curve = [\"no-such-curve.csv\"]\n",
       ", line 4, key parameters.sea_level_curve: the curve file no-such-curve.csv does not load"},
      {"curve given as a range", lhs + "supply_curve = { min = 1, max = 2 }\n",
       ", line 4, key parameters.supply_curve: must be a list of curve files"},
      {"flow metric without flow", "metric = \"fopt\"\n" + lhs + "dy = [0.5]\n", ", line 1, key metric: unknown metric"},
      {"flow time limit", "flow_time_limit = 0\n", ", line 1, key flow_time_limit: must be 1 to 1000000 seconds"},
      {"syntax error", "members = 10\n[parameters\n", ", line 2: "},
      {"base file that does not load", "base = \"no-such-file.tpf\"\n" + lhs + "dy = [0.5]\n",
       ", line 1, key base: the base file "},
      {"table file missing", "sampling = \"table\"\ntable = \"no-such.csv\"\n",
       ", line 2, key table: cannot open "},
      {"table with parameters", "sampling = \"table\"\ntable = \"x.csv\"\n[parameters]\ndy = [1]\n",
       ", line 3, key parameters: with sampling = \"table\""},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("plan_error.toml", c.text);
    // A recorder for each case keeps the count of boxes to that case alone.
    MessageBoxRecorder boxes;
    EnsemblePlan plan;
    EXPECT_EQ(ReadEnsemblePlan(path.c_str(), plan), 0);
    // An assertion that stops the test, because the next line reads the first box.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // rfind with position 0 can match at the very start only, so this asks whether the message
    // begins with the path and the expected text, without searching the rest.
    EXPECT_EQ(boxes.boxes()[0].text.rfind(path + c.expected, 0), 0u) << boxes.boxes()[0].text;
  }

  const PlanCase tables[] = {
      {"unknown table column", "plan_table_bad_header.csv", "plan_table_bad_header.csv, line 1, key bogus: unknown parameter"},
      {"short table row", "plan_table_bad_row.csv", "plan_table_bad_row.csv, line 4: 1 values for 2 parameters"},
      {"fraction for nx", "plan_table_bad_number.csv", "plan_table_bad_number.csv, line 3, key nx: 10.5 must be a whole number"},
  };
  for (const PlanCase& c : tables) {
    SCOPED_TRACE(c.what);
    // The plan names the CSV without a folder, so the reader has to look for it beside the plan
    // file, where WriteFile put both.
    const std::string path = WriteFile("plan_table.toml", "sampling = \"table\"\ntable = \"" + c.text + "\"\n");
    MessageBoxRecorder boxes;
    EnsemblePlan plan;
    EXPECT_EQ(ReadEnsemblePlan(path.c_str(), plan), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The message names the CSV file here, not the plan, and may have a folder in front of it,
    // hence a search instead of a prefix.
    EXPECT_NE(boxes.boxes()[0].text.find(c.expected), std::string::npos) << boxes.boxes()[0].text;
  }
}

// The parameters are deliberately not in alphabetical order: sorting them would put amplitude_sl
// first and fail both the name checks and the header.
TEST(EnsemblePlan, ReadsParametersInThePlansOrderAndOutputs) {
  const std::string path = WriteFile("plan_good.toml",
                                     "members = 12\nseed = 7\n[parameters]\n"
                                     "minimum_ss = { min = 0.01, max = 0.03 }\n"
                                     "amplitude_sl = [3, 4, 5]\n"
                                     "dy = { min = 0.45, max = 0.55 }\n"
                                     "[outputs]\ncells = true\npictures = [\"png\", \"svg\"]\n");
  MessageBoxRecorder boxes;
  EnsemblePlan plan;
  ASSERT_EQ(ReadEnsemblePlan(path.c_str(), plan), 1);
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(plan.parameters.size(), 3u);
  // info is an index into VariedParameters(), not the parameter itself.
  EXPECT_STREQ(VariedParameters()[static_cast<size_t>(plan.parameters[0].info)].name, "minimum_ss");
  EXPECT_STREQ(VariedParameters()[static_cast<size_t>(plan.parameters[1].info)].name, "amplitude_sl");
  EXPECT_EQ(plan.parameters[1].values, (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(plan.members, 12);
  EXPECT_EQ(plan.seed, 7u);
  EXPECT_EQ(plan.outputs.cells, 1);
  EXPECT_EQ(plan.outputs.pictures, (std::vector<std::string>{"png", "svg"}));
  // The parameter columns stand between member and status, so the status column moves with the
  // plan: with three parameters it is field 4, counted from 0, and the eleven metrics follow it.
  EXPECT_EQ(MembersHeader(plan),
            "member,minimum_ss,amplitude_sl,dy,status,net_to_gross,pore_volume,net_pore_volume,mean_porosity,"
            "p50_porosity,mean_permeability,p50_permeability,sand_bodies,wells_connected,shoreline_travel,"
            "lagoon_steps");
}

// Builds a range as the plan reader would, without a file. levels matters to a grid only and stays
// 0 for a hypercube. The name has to be one that FindVariedParameter knows, as the result is used
// unchecked.
VariedParameter Range(const char* name, double min, double max, int levels = 0) {
  VariedParameter p;
  p.info = FindVariedParameter(name);
  p.min = min, p.max = max, p.levels = levels;
  return p;
}

// A parameter given by its list of values; min, max and levels keep their defaults.
VariedParameter List(const char* name, std::vector<double> values) {
  VariedParameter p;
  p.info = FindVariedParameter(name);
  p.values = values;
  return p;
}

// A plan with the default sampling, the Latin hypercube. The order of the ranges matters to the
// seed test, which removes the first and compares the second.
EnsemblePlan Hypercube(int64_t members, uint64_t seed) {
  EnsemblePlan plan;
  plan.members = members;
  plan.seed = seed;
  plan.parameters = {Range("amplitude_sl", 2.0, 7.0), Range("minimum_ss", 0.01, 0.04),
                     Range("wavelength_sl", 2.5e5, 1e6)};
  return plan;
}

// Each parameter's range is cut into n equal strata, and n members must fill them one apiece. For
// n = 40, an amplitude_sl of 3.3 in 2 to 7 gives 1.3 / 5 * 40 = 10.4, so stratum 10. The case n =
// 1 has the whole range as its one stratum.
TEST(EnsembleSample, EachStratumOfALatinHypercubeHoldsExactlyOneMember) {
  for (int64_t n : {1, 2, 40, 1000}) {
    SCOPED_TRACE(n);
    const EnsemblePlan plan = Hypercube(n, 2002);
    const auto sample = SampleMembers(plan);
    ASSERT_EQ(sample.size(), static_cast<size_t>(n));
    for (size_t k = 0; k < plan.parameters.size(); ++k) {
      const VariedParameter& p = plan.parameters[k];
      std::vector<int> count(static_cast<size_t>(n), 0);
      for (const auto& row : sample) {
        // The bounds are asserted first, since the stratum computed from the value serves as an
        // index into count.
        ASSERT_GE(row[k], p.min);
        ASSERT_LT(row[k], p.max);
        const int stratum = static_cast<int>(std::floor((row[k] - p.min) / (p.max - p.min) * static_cast<double>(n)));
        ++count[static_cast<size_t>(stratum)];
      }
      for (int c : count) EXPECT_EQ(c, 1);
    }
  }
}

TEST(EnsembleSample, TheSeedReproducesTheSampleAndMemberValuesStandAlone) {
  const auto first = SampleMembers(Hypercube(40, 11));
  EXPECT_EQ(first, SampleMembers(Hypercube(40, 11)));
  EXPECT_NE(first, SampleMembers(Hypercube(40, 12)));
  const EnsemblePlan plan = Hypercube(40, 11);
  // The first, a middle and the last member: MemberValues gives one member's row without the
  // caller drawing the whole sample, and the two ways must agree to the last bit.
  for (int64_t i : {0, 17, 39}) EXPECT_EQ(MemberValues(plan, i), first[static_cast<size_t>(i)]);
  // A parameter's values come from its own name's stream: dropping another
  // parameter leaves them as they were.
  EnsemblePlan fewer = plan;
  // With amplitude_sl gone, minimum_ss moves from column 1 to column 0, so column 0 of the new
  // sample is compared with column 1 of the old one.
  fewer.parameters.erase(fewer.parameters.begin());
  const auto second = SampleMembers(fewer);
  for (size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i][0], first[i][1]);
  // Uniform draws depend on (seed, stream, counter) only and lie in [0, 1).
  EXPECT_EQ(UniformFromCounter(5, 6, 7), UniformFromCounter(5, 6, 7));
  for (uint64_t i = 0; i < 1000; ++i) {
    const double u = UniformFromCounter(1, 2, i);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

// Three levels of nx from 80 to 120 lie 20 apart, both ends included. Member i takes nx level i /
// 2 and dy value i % 2, so member 3 is {100, 0.6}.
TEST(EnsembleSample, AGridVariesTheLastParameterFastestAndListsAreSampledByStratum) {
  EnsemblePlan plan;
  plan.sampling = SamplingGrid;
  plan.parameters = {Range("nx", 80, 120, 3), List("dy", {0.4, 0.6})};
  // No plan file is read here, so the grid's size is set by hand: 3 levels times 2 values.
  plan.members = 6;
  const std::vector<std::vector<double>> expected = {{80, 0.4}, {80, 0.6}, {100, 0.4}, {100, 0.6}, {120, 0.4}, {120, 0.6}};
  EXPECT_EQ(SampleMembers(plan), expected);

  EnsemblePlan lhs;
  lhs.members = 30;
  // Thirty strata over a list of three values give each value ten members. The whole numbers 90 to
  // 99 include both ends, so ten of them share the thirty members evenly.
  lhs.parameters = {List("amplitude_sl", {3, 4, 5}), Range("nx", 90, 99)};
  std::map<double, int> lists, integers;
  // Doubles work as exact map keys here because list values come back unchanged and nx is a whole
  // number.
  for (const auto& row : SampleMembers(lhs)) ++lists[row[0]], ++integers[row[1]];
  EXPECT_EQ(lists, (std::map<double, int>{{3, 10}, {4, 10}, {5, 10}}));
  EXPECT_EQ(integers.size(), 10u);  // 90 .. 99, three members each
  for (const auto& [value, count] : integers) EXPECT_EQ(count, 3) << value;
}

TEST(EnsembleSensitivity, SpearmanOnConstructedTables) {
  // Equal values share the mean of the places they take: sorted, the two 3s are third and fourth,
  // so both get 3.5. Three equal values take (1 + 2 + 3) / 3 = 2.
  EXPECT_EQ(AverageRanks({3, 1, 3, 2}), (std::vector<double>{3.5, 1, 3.5, 2}));
  EXPECT_EQ(AverageRanks({7, 7, 7}), (std::vector<double>{2, 2, 2}));
  // For the tie, the x ranks 1, 2.5, 2.5, 4 lie -1.5, 0, 0, 1.5 from their mean and the y ranks
  // -1.5, -0.5, 0.5, 1.5. The products sum to 4.5 and the squares to 4.5 and 5, which gives the
  // expected quotient.
  struct Case {
    std::vector<double> x, y;
    double rho;
  } const cases[] = {
      {{1, 2, 3, 4, 5, 6}, {1, 8, 27, 64, 125, 216}, 1.0},        // monotone, not linear
      {{1, 2, 3, 4, 5}, {50, 40, 30, 20, 10}, -1.0},
      {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, 0.8},                    // 1 - 6 * 4 / (5 * 24)
      {{1, 2, 2, 3}, {1, 2, 3, 4}, 4.5 / std::sqrt(4.5 * 5.0)},  // a tie in x, ranks 2.5
      {{1, 2, NAN, 4}, {4, 3, 100, 1}, -1.0},                     // a NaN pair is left out
  };
  // Sums of ranks and a square root: a few ulps; one rank out of place moves
  // rho by 0.05 or more in these short series.
  for (const Case& c : cases) EXPECT_NEAR(SpearmanCorrelation(c.x, c.y), c.rho, 1e-12);
  // A constant series has no spread in its ranks, and neither has a single pair, so the
  // correlation is undefined and comes back as NaN, not as 0.
  EXPECT_TRUE(std::isnan(SpearmanCorrelation({1, 2, 3}, {5, 5, 5})));
  EXPECT_TRUE(std::isnan(SpearmanCorrelation({1}, {2})));
}

// Members 0, 1 and 3 are done: dy rises with the metric and h0 falls, hence exactly 1 and -1. The
// refused member 2 carries a metric of 0.9 on purpose; counted in, it would lower dy's figure to
// 0.4.
TEST(EnsembleSensitivity, TheTableUsesDoneMembersOnly) {
  EnsemblePlan plan;
  plan.members = 5;
  plan.parameters = {Range("dy", 0.4, 0.6), Range("h0", 10, 30)};
  const std::vector<std::vector<double>> sample = {{0.4, 30}, {0.5, 20}, {0.45, 25}, {0.6, 10}, {0.55, 15}};
  // Ten commas after the first metric make up the eleven metric fields. The failed row below needs
  // one comma more, because its first metric is empty too.
  const std::string metrics = ",,,,,,,,,,";  // every metric but the first empty
  // The refusal text has a comma inside quotes, so cutting the row at each comma would shift the
  // fields after the status.
  std::map<int64_t, std::string> rows = {
      {0, "0,0.4,30,done,0.1" + metrics},
      {1, "1,0.5,20,done,0.2" + metrics},
      {2, "2,0.45,25,\"refused: Wavebase outside, far\",0.9" + metrics},
      {3, "3,0.6,10,done,0.3" + metrics},
      {4, "4,0.55,15,failed: signal 11 (Segmentation fault)" + std::string(",") + metrics},
  };
  const DoneMembers done = CollectDoneMembers(plan, rows, sample);
  ASSERT_EQ(done.values.size(), 3u);
  const auto table = SensitivityTable(plan, done);
  EXPECT_DOUBLE_EQ(table[0][0], 1.0);
  EXPECT_DOUBLE_EQ(table[1][0], -1.0);
  // The second metric is empty in all rows, so nothing is left to correlate and the table holds
  // NaN.
  EXPECT_TRUE(std::isnan(table[0][1]));
  const std::string csv = SensitivityCsv(plan, table);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "parameter,net_to_gross,pore_volume,net_pore_volume,mean_porosity,"
                                           "p50_porosity,mean_permeability,p50_permeability,sand_bodies,"
                                           "wells_connected,shoreline_travel,lagoon_steps");
  // NaN becomes an empty field, and the figures are written with four decimals.
  EXPECT_NE(csv.find("\ndy,1.0000,,,,,,,,,,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nh0,-1.0000,,,,,,,,,,\n"), std::string::npos) << csv;
  // Field 3 is the status after the member and two parameters; its quotes are gone and its comma
  // is kept.
  EXPECT_EQ(SplitCsvLine(rows[2])[3], "refused: Wavebase outside, far");
}

TEST(EnsembleCharts, TicksAreRoundNumbersInsideTheRange) {
  // The count is a wish, not a limit: asked for 5, the function picks a step of 0.2 and returns
  // six ticks, both ends included.
  EXPECT_EQ(NiceTicks(0.0, 1.0, 5), (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
  // Neither end of this range is round, so the ticks must start above the lower end and stop below
  // the upper one.
  const auto ticks = NiceTicks(0.0083, 0.0417, 6);
  ASSERT_FALSE(ticks.empty());
  EXPECT_DOUBLE_EQ(ticks.front(), 0.01);  // multiples of the step: an ulp or two from the decimal
  EXPECT_DOUBLE_EQ(ticks.back(), 0.04);
  // A range of no width has no ticks at all, instead of one tick or an endless loop over a zero
  // step.
  EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
}

}  // namespace
