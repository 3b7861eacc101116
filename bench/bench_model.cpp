// Speed of the model: the default run, a large run of 40 million cells with
// its memory peak, and the property computation per cell.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "platform/msgbox.h"
#include "properties/properties.h"

namespace {

void Defaults() {
  wavebase = 20.0;
  SetModelDefaults();
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
}

double PeakRssBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

// The default run with its end of run (frames and properties); the
// preparation is not timed.
void BM_DefaultRun(benchmark::State& state) {
  Defaults();
  for (auto _ : state) {
    state.PauseTiming();
    if (!PrepareRun()) state.SkipWithError("preparation failed");
    state.ResumeTiming();
    SimulateRun();
    benchmark::DoNotOptimize(gPerm[gParams.nframes - 1][50]);
  }
  state.counters["cells"] = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
}
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond);

// The same as the Run command does it: preparation, wave-base test,
// preparation again, then the run.
void BM_DefaultRunWithPreparation(benchmark::State& state) {
  Defaults();
  for (auto _ : state) {
    if (!PrepareRun() || !WaveBaseTest() || !PrepareRun()) state.SkipWithError("refused");
    SimulateRun();
    benchmark::DoNotOptimize(gPerm[gParams.nframes - 1][50]);
  }
}
BENCHMARK(BM_DefaultRunWithPreparation)->Unit(benchmark::kMillisecond);

// nx = 2000, 20001 time lines: preparation, the run and its end of run.
void BM_LargeRun(benchmark::State& state) {
  for (auto _ : state) {
    Defaults();
    gParams.nx = 2000;
    gParams.end_of_tms = 100000000;
    gParams.dt = 5000;
    if (!PrepareRun()) {
      state.SkipWithError("preparation failed");
      break;
    }
    SimulateRun();
    benchmark::DoNotOptimize(gPerm[gParams.nframes - 1][1000]);
  }
  const double cells = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
  const double peak = PeakRssBytes();
  state.counters["cells"] = cells;
  state.counters["peak_rss_MB"] = peak / 1e6;
  state.counters["peak_bytes_per_cell"] = peak / cells;
  // Free the set so that later benchmarks start small.
  Defaults();
  PrepareRun();
}
BENCHMARK(BM_LargeRun)->Unit(benchmark::kSecond)->Iterations(1);

// One cell of the property computation, over a spread of mixes.
void BM_CellProperties(benchmark::State& state) {
  Defaults();
  constexpr int kMixes = 64;
  double mixes[kMixes][5];
  for (int m = 0; m < kMixes; ++m) {
    double sum = 0;
    for (int c = 0; c < 5; ++c) {
      mixes[m][c] = ((m * 7 + c * 13) % 17) / 17.0;
      sum += mixes[m][c];
    }
    for (int c = 0; c < 5; ++c) mixes[m][c] = sum > 0 ? mixes[m][c] / sum : 0.2;
  }
  double median, sorting, porosity, permeability;
  int m = 0;
  for (auto _ : state) {
    double f[5] = {mixes[m][0], mixes[m][1], mixes[m][2], mixes[m][3], mixes[m][4]};
    ComputeCellProperties(5, gGrSz, f, &median, &sorting, &porosity, &permeability);
    benchmark::DoNotOptimize(permeability);
    m = (m + 1) % kMixes;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellProperties);

// The end-of-run property pass of the default run, reported per cell.
void BM_ColumnPropertiesPerCell(benchmark::State& state) {
  Defaults();
  PrepareRun();
  SimulateRun();
  for (auto _ : state)
    for (int n = 0; n <= gParams.nx; ++n) ComputeColumnProperties(static_cast<int16_t>(n));
  state.SetItemsProcessed(state.iterations() * gParams.nframes * (gParams.nx + 1));
}
BENCHMARK(BM_ColumnPropertiesPerCell)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
