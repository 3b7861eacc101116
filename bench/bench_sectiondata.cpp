// Speed and memory of the section-data exports: the NetCDF file of the
// large run (nx 2000, 20001 time lines) against the time of the run itself,
// and the extra memory the write needs on top of the model (the peak of the
// process during the write less its size before, the model's arrays).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "sectiondata/chunkwriter.h"
#include "sectiondata/sectiondata.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A line "Name:  N kB" of /proc/self/status, in MB.
double StatusMB(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double value = 0;
  const size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, name, length) == 0) value = std::atof(line + length) / 1024.0;
  std::fclose(f);
  return value;
}

// Starts a new peak: the kernel sets the high-water mark to the present size.
void ResetPeakRss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return;
  std::fputs("5", f);
  std::fclose(f);
}

// Where the files go: TARNEK_BENCH_DIR, else the system's temporary folder.
std::string OutputPath(const char* name) {
  const char* dir = std::getenv("TARNEK_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

long FileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void Prepare(int nx, int endTime) {
  SetStartupModelDefaults();
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
  gParams.nx = nx;
  gParams.end_of_tms = endTime;
  gParams.dt = 5000;
}

// The run (preparation, time loop, end of run) and then the NetCDF write,
// each timed once; the counters give both and their ratio.
void NetcdfAfterRun(benchmark::State& state, int nx, int endTime, const char* name) {
  const std::string path = OutputPath(name);
  for (auto _ : state) {
    Prepare(nx, endTime);
    const auto runStart = Clock::now();
    if (!PrepareRun()) {
      state.SkipWithError("preparation failed");
      break;
    }
    SimulateRun();
    const double run = Seconds(runStart);
    ResetPeakRss();
    const double rssBefore = StatusMB("VmRSS:");
    const auto writeStart = Clock::now();
    if (!WriteSectionNetcdf(path.c_str())) state.SkipWithError("write failed");
    const double write = Seconds(writeStart);
    state.SetIterationTime(write);
    state.counters["run_s"] = run;
    state.counters["write_s"] = write;
    state.counters["write_per_run"] = write / run;
    state.counters["extra_peak_MB"] = StatusMB("VmHWM:") - rssBefore;
    state.counters["file_MB"] = static_cast<double>(FileBytes(path)) / 1e6;
    // The writing thread's time: defining the file, waiting for compressed
    // chunks, storing them; the rest of write_s is closing and the sync.
    state.counters["define_s"] = gBulkWriteStats.define;
    state.counters["wait_s"] = gBulkWriteStats.waiting;
    state.counters["store_s"] = gBulkWriteStats.writing;
    state.counters["close_sync_s"] =
        write - gBulkWriteStats.define - gBulkWriteStats.waiting - gBulkWriteStats.writing;
    state.counters["workers"] = gBulkWriteStats.workers;
    state.counters["store_cpu_s"] = gBulkWriteStats.writerCpu;
    state.counters["worker_cpu_s"] = gBulkWriteStats.workerCpu;
  }
  state.counters["cells"] = static_cast<double>(gParams.nframes) * (gParams.nx + 1);
  std::remove(path.c_str());
  Prepare(100, 2000000);  // free the large set for the benchmarks after this one
  PrepareRun();
}

void BM_NetcdfLargeRun(benchmark::State& state) { NetcdfAfterRun(state, 2000, 100000000, "large.nc"); }
BENCHMARK(BM_NetcdfLargeRun)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// A tenth of the time lines: the extra memory must stay the same.
void BM_NetcdfTenthRun(benchmark::State& state) { NetcdfAfterRun(state, 2000, 10000000, "tenth.nc"); }
BENCHMARK(BM_NetcdfTenthRun)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_NetcdfDefaultRun(benchmark::State& state) { NetcdfAfterRun(state, 100, 2000000, "default.nc"); }
BENCHMARK(BM_NetcdfDefaultRun)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
