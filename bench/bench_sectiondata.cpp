// Speed and memory of the section-data exports: the NetCDF file of the
// large run (nx 2000, 20001 time lines) against the time of the run itself,
// and the extra memory the write needs on top of the model (the peak of the
// process during the write less its size before, the model's arrays).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Where the files go: folder, else TARNEK_BENCH_DIR, else the system's
// temporary folder.
std::string OutputPath(const char* name, const char* folder) {
  const char* dir = folder ? folder : std::getenv("TARNEK_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// The folder's own time for a file of that many bytes: noise written in
// 16 MB blocks and synced, as dd conv=fsync does; the file is removed.
double SyncedWriteSeconds(const std::string& path, long bytes) {
  std::vector<uint64_t> block((size_t{16} << 20) / sizeof(uint64_t));
  uint64_t x = 88172645463325252ull;  // xorshift64
  for (uint64_t& word : block) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    word = x;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  const auto start = Clock::now();
  const long blockBytes = static_cast<long>(block.size() * sizeof(uint64_t));
  for (long done = 0; done < bytes;) {
    const ssize_t n = ::write(fd, block.data(), static_cast<size_t>(std::min(bytes - done, blockBytes)));
    if (n <= 0) break;
    done += n;
  }
  fsync(fd);
  const double seconds = Seconds(start);
  ::close(fd);
  std::remove(path.c_str());
  return seconds;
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
// With diskBytes (about the file's size) as many bytes are first written and
// synced into the folder: the time the file's bytes alone take there. The
// run in between lets the disk finish them before the file is written.
void NetcdfAfterRun(benchmark::State& state, int nx, int endTime, const char* name, const char* folder = nullptr,
                    long diskBytes = 0) {
  const std::string path = OutputPath(name, folder);
  for (auto _ : state) {
    if (diskBytes) state.counters["same_bytes_synced_s"] = SyncedWriteSeconds(path + ".bytes", diskBytes);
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
    state.counters["store_hdf5_s"] = gBulkWriteStats.hdf5;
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

// Into TARNEK_BENCH_DIR (else /tmp): with the disk's own time for the bytes.
void BM_NetcdfLargeRun(benchmark::State& state) {
  NetcdfAfterRun(state, 2000, 100000000, "large.nc", nullptr, 1600L * 1000 * 1000);
}
BENCHMARK(BM_NetcdfLargeRun)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// Into memory (tmpfs), so that the disk is out of the figure: the writer's
// own work (gather, shuffle, deflate, HDF5's chunk writes).
void BM_NetcdfLargeRunInMemory(benchmark::State& state) {
  if (access("/dev/shm", W_OK) != 0) {
    state.SkipWithError("no /dev/shm");
    for (auto _ : state) {}
    return;
  }
  NetcdfAfterRun(state, 2000, 100000000, "large.nc", "/dev/shm");
}
BENCHMARK(BM_NetcdfLargeRunInMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// A tenth of the time lines: the extra memory must stay the same.
void BM_NetcdfTenthRun(benchmark::State& state) { NetcdfAfterRun(state, 2000, 10000000, "tenth.nc"); }
BENCHMARK(BM_NetcdfTenthRun)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_NetcdfDefaultRun(benchmark::State& state) { NetcdfAfterRun(state, 100, 2000000, "default.nc"); }
BENCHMARK(BM_NetcdfDefaultRun)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
