// Speed of the model: the default run, a large run of 40 million cells with
// its memory peak, cold and warm, the cells table, the property computation
// per cell and the cost per cell over sizes from 40 thousand to 40 million
// (three series: more time lines, a longer section, a finer grid).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "batch/batch.h"

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "model/steprecord.h"
#include "model/timestep.h"
#include "platform/msgbox.h"
#include "properties/properties.h"

namespace {

void Defaults() {
  SetStartupModelDefaults();
  SetRunHooks(RunHooks{});
  InstallPropertyPasses();
}

// Wall-clock seconds of a benchmark's timed loop, for counters that give
// nanoseconds per cell or row as plain numbers.
class LoopClock {
 public:
  LoopClock() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

double NanosecondsEach(double seconds, double items, benchmark::IterationCount iterations) {
  return seconds * 1e9 / (items * static_cast<double>(iterations));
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
BENCHMARK(BM_DefaultRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as the Run command does it: preparation, wave-base test,
// preparation again (PrepareTestedRun), then the run.
void BM_DefaultRunWithPreparation(benchmark::State& state) {
  Defaults();
  for (auto _ : state) {
    if (!PrepareTestedRun()) state.SkipWithError("refused");
    SimulateRun();
    benchmark::DoNotOptimize(gPerm[gParams.nframes - 1][50]);
  }
}
BENCHMARK(BM_DefaultRunWithPreparation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole road of a run as the Run command and the batch tool take it.
int PrepareTestAndRun() {
  if (!PrepareTestedRunForRun()) return 0;
  SimulateRun();
  return 1;
}

void SetGrid(int nx, int frames) {
  Defaults();
  gParams.nx = nx;
  gParams.dt = 5000;
  gParams.end_of_tms = (frames - 1) * 5000;
}

// Back to the small default set, its memory given back to the system.
void FreeToDefaults() {
  FreeModelArrays();
  gArraysAllocated = 0;
  malloc_trim(0);
  Defaults();
  PrepareRun();
}

// nx = 2000, 20001 time lines: the road of a run and its end of run.
// Cold: the arrays are freshly obtained from the system (as in a new
// process); warm: a run of the same size has just been done.
void LargeRun(benchmark::State& state, bool cold) {
  SetGrid(2000, 20001);
  if (!cold && !PrepareTestAndRun()) state.SkipWithError("refused");
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      FreeModelArrays();
      gArraysAllocated = 0;
      malloc_trim(0);
      state.ResumeTiming();
    }
    if (!PrepareTestAndRun()) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(gPerm[gParams.nframes - 1][1000]);
  }
  const double cells = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
  const double peak = PeakRssBytes();
  state.counters["cells"] = cells;
  state.counters["peak_rss_MB"] = peak / 1e6;
  state.counters["peak_bytes_per_cell"] = peak / cells;
  FreeToDefaults();
}
void BM_LargeRun(benchmark::State& state) { LargeRun(state, true); }
void BM_LargeRunWarm(benchmark::State& state) { LargeRun(state, false); }
BENCHMARK(BM_LargeRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LargeRunWarm)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The one-thread time loop alone, every step with its record, on a set
// prepared and faulted in beforehand (not timed): the default run (nx 100,
// 401 time lines) and the large run (nx 2000, 20001); per node and step.
void BM_TimeLoop(benchmark::State& state) {
  SetGrid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!PrepareRun()) state.SkipWithError("preparation failed");
    ComputeTransportLengths();
    PopulateModelArrays();
    state.ResumeTiming();
    const LoopClock clock;
    for (int16_t j = 1; j < gParams.nframes; ++j) {
      gTimePassed = j * gParams.dt;
      AdvanceTimeStep(j);
      RecordStep(j);
    }
    seconds += clock.Seconds();
    benchmark::DoNotOptimize(gTopo[gParams.nx / 2]);
  }
  const double nodeSteps = static_cast<double>(gParams.nframes - 1) * (gParams.nx + 1);
  state.counters["ns_per_node_step"] = NanosecondsEach(seconds, nodeSteps, state.iterations());
  FreeToDefaults();
}
BENCHMARK(BM_TimeLoop)->Args({100, 401})->Args({2000, 20001})->Unit(benchmark::kMillisecond)->UseRealTime();

// The cells table of a run of nx = 2000 and 401 time lines (802 401 rows),
// written to TARNEK_BENCH_DIR (default /tmp); reported per row.
void BM_CellsTable(benchmark::State& state) {
  SetGrid(2000, 401);
  if (!PrepareTestAndRun()) state.SkipWithError("refused");
  const char* dir = std::getenv("TARNEK_BENCH_DIR");
  const std::string path = std::string(dir ? dir : "/tmp") + "/tarnek-bench-cells.csv";
  double seconds = 0;
  for (auto _ : state) {
    const LoopClock clock;
    if (!WriteCellsTable(path.c_str())) state.SkipWithError("write failed");
    seconds += clock.Seconds();
  }
  const double rows = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
  state.counters["ns_per_row"] = NanosecondsEach(seconds, rows, state.iterations());
  std::remove(path.c_str());
  FreeToDefaults();
}
BENCHMARK(BM_CellsTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cost per cell of the whole road of a run over sizes from 40 thousand to
// 40 million cells: at a fixed grid of 2001 nodes over 21 .. 20001 time
// lines, and at a fixed 1221 time lines over 103 .. 32767 nodes (the
// smallest grid that holds the wave base).
// The share of the section's cells that hold sediment (porosity above 0).
double FilledShare() {
  double filled = 0;
  for (int f = 0; f < gParams.nframes; ++f)
    for (int n = 0; n <= gParams.nx; ++n) filled += gPoro[f][n] != 0 ? 1 : 0;
  return filled / (static_cast<double>(gParams.nframes) * (gParams.nx + 1));
}

// dx > 0: that node spacing, on the default slope (dy = 0.01 dx).
void Scaling(benchmark::State& state, int nx, int frames, int dx = 0) {
  SetGrid(nx, frames);
  if (dx > 0) {
    gParams.dx = dx;
    gParams.dy = 0.01 * dx;
  }
  double seconds = 0;
  for (auto _ : state) {
    const LoopClock clock;
    if (!PrepareTestAndRun()) state.SkipWithError("refused");
    seconds += clock.Seconds();
  }
  const double cells = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
  state.counters["cells"] = cells;
  state.counters["filled_share"] = FilledShare();
  state.counters["ns_per_cell"] = NanosecondsEach(seconds, cells, state.iterations());
  FreeToDefaults();
}
void BM_ScalingFixedNodes(benchmark::State& state) {
  Scaling(state, 2000, static_cast<int>(state.range(0)));
}
void BM_ScalingFixedTimeLines(benchmark::State& state) {
  Scaling(state, static_cast<int>(state.range(0)), 1221);
}
BENCHMARK(BM_ScalingFixedNodes)
    ->Arg(21)->Arg(201)->Arg(501)->Arg(2001)->Arg(5001)->Arg(20001)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScalingFixedTimeLines)
    ->Arg(102)->Arg(818)->Arg(3276)->Arg(8190)->Arg(32766)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 1221 time lines over one and the same section, 32 760 m of the
// default slope, at node spacings from 360 m (91 nodes) down to 1 m (32 760):
// every size holds the same share of filled cells (about 23 %), whereas
// the series above adds ever more empty deep shelf (18 % filled at 818
// nodes, 0.5 % at 32 766), whose cells cost less than filled ones.
void BM_ScalingFixedTimeLinesRefined(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  Scaling(state, nx, 1221, 32760 / nx);
}
BENCHMARK(BM_ScalingFixedTimeLinesRefined)
    ->Arg(91)->Arg(819)->Arg(3276)->Arg(8190)->Arg(32760)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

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
