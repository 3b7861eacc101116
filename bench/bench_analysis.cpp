// Speed of the section summary: the large run (nx 2000, 20001 time lines,
// 40 million cells) is run once outside the timing, then its summary is
// timed; the run's own time is reported beside it (counter run_s) with the
// share the summary takes of it (summary_share; at most 0.1 is the aim).
// The default run's summary is timed as well.
#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/summary.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"

namespace {

void Defaults() {
  SetStartupModelDefaults();
  SetRunHooks(RunHooks{});
  InstallPropertyPasses();
}

double RunSeconds() {
  const auto start = std::chrono::steady_clock::now();
  SimulateRun();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DefaultRunSummary(benchmark::State& state) {
  Defaults();
  PrepareRun();
  const double run = RunSeconds();
  SectionSummary summary;
  for (auto _ : state) {
    ComputeSectionSummary(SummaryOptions{}, summary);
    benchmark::DoNotOptimize(summary.gross.cells);  // an integer: the double form may clobber it
  }
  state.counters["run_s"] = run;
  state.counters["cells"] = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
}
BENCHMARK(BM_DefaultRunSummary)->Unit(benchmark::kMicrosecond);

void BM_LargeRunSummary(benchmark::State& state) {
  Defaults();
  gParams.nx = 2000;
  gParams.end_of_tms = 100000000;
  gParams.dt = 5000;
  if (!PrepareRun()) {
    state.SkipWithError("the large run could not be prepared");
    return;
  }
  const double run = RunSeconds();
  SectionSummary summary;
  double fastest = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ComputeSectionSummary(SummaryOptions{}, summary);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (took < fastest) fastest = took;
    benchmark::DoNotOptimize(summary.gross.cells);  // an integer: the double form may clobber it
  }
  state.counters["run_s"] = run;
  state.counters["summary_share"] = fastest / run;
  state.counters["cells"] = summary.gross.cells;
  state.counters["ntg"] = summary.ntg;
  state.counters["bodies"] = summary.sandBodies;
  Defaults();  // free the set so that later benchmarks start small
  PrepareRun();
}
BENCHMARK(BM_LargeRunSummary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
