// The charts at the end of an ensemble, drawn in a process of their own
// (Qt and its threads stay out of the test processes that fork ensemble
// workers).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ensemble/metrics.h"
#include "ensemble/plan.h"
#include "ensemble/results.h"
#include "files/textfile.h"
#include "platform/qt/picture_qt.h"

namespace {

VariedParameter Range(const char* name, double min, double max, int levels = 0) {
  VariedParameter p;
  p.info = FindVariedParameter(name);
  p.min = min, p.max = max, p.levels = levels;
  return p;
}

// The end of an ensemble draws each chart's PNG on a thread that loaded the
// fonts and made a blank picture of its size during the run: the pictures
// are the same bytes as those drawn without that, and a second drawing
// (no thread left) too.
TEST(EnsembleCharts, ChartsReadiedAheadAreTheSameAsChartsDrawnCold) {
  InstallQtPictureSurface();
  EnsemblePlan plan;
  plan.members = 40;
  plan.parameters = {Range("dy", 0.4, 0.6), Range("h0", 10, 30)};
  DoneMembers done;
  for (int i = 0; i < plan.members; ++i) {
    const double dy = 0.4 + 0.005 * i, h0 = 10 + std::fmod(7.3 * i, 20.0);
    done.values.push_back({dy, h0});
    std::vector<double> metrics(MetricNames(plan.flow).size(), NAN);
    metrics[0] = 0.3 + 0.8 * (dy - 0.4) + 0.002 * h0;
    done.metrics.push_back(metrics);
  }
  const auto table = SensitivityTable(plan, done);
  const std::string base = testing::TempDir() + "/tarnek_charts_" + std::to_string(getpid());
  const char* runs[] = {"cold", "ahead", "again"};
  for (const char* run : runs) {
    mkdir(base.c_str(), 0777);
    mkdir((base + "/" + run).c_str(), 0777);
    if (std::string(run) == "ahead") PrepareEnsembleCharts(plan);
    ASSERT_EQ(WriteEnsembleCharts(plan, done, table, base + "/" + run), 1) << run;
  }
  for (const char* file : {"tornado.png", "scatter.png", "tornado.svg", "scatter.svg"}) {
    const std::string cold = ReadWholeFile(base + "/cold/" + file);
    EXPECT_GT(cold.size(), 1000u) << file;
    EXPECT_EQ(ReadWholeFile(base + "/ahead/" + file), cold) << file;
    EXPECT_EQ(ReadWholeFile(base + "/again/" + file), cold) << file;
  }
  std::system(("rm -rf " + base).c_str());
}

}  // namespace
