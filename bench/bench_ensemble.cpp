// Speed of ensembles: 1000 members of the default run with their metrics on
// 1, 2, 4 and all cores (members per second; parallel efficiency against
// one worker is members/s over jobs times the one-worker rate), the same
// under mpirun -n 4, one default member alone, and what the coordinator
// costs per member (the round trip of a member that does no time step, and
// the coordinator's own CPU time), and its periodic sync of members.csv.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ensemble/ensemble.h"
#include "ensemble/member.h"
#include "ensemble/plan.h"
#include "tests/support/ensemble_run.h"
#include "model/parallel.h"
#include "model/runcontrol.h"
#include "platform/msgbox.h"
#include "properties/properties.h"

namespace {

constexpr int kMembers = 1000;

// A plan of kMembers members that all run the default parameters (a list of
// one value: the default phase).
std::string DefaultPlan(int endOfTime = -1) {
  const std::string path = "/tmp/tarnek_bench_ensemble_" + std::to_string(getpid()) + ".toml";
  std::ofstream(path) << "members = " << kMembers << "\n[parameters]\nphase_ss = [0.0]\n"
                      << (endOfTime >= 0 ? "end_of_tms = [" + std::to_string(endOfTime) + "]\n" : "");
  return path;
}

std::string FreshOut() {
  const std::string dir = "/tmp/tarnek_bench_ensemble_out_" + std::to_string(getpid());
  std::system(("rm -rf " + dir).c_str());
  return dir;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_Ensemble(benchmark::State& state) {
  const std::string plan = DefaultPlan();
  const int jobs = static_cast<int>(state.range(0));
  double workerCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = FreshOut();
    state.ResumeTiming();
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    if (RunEnsembleInProcess(plan, out, jobs) != 0) state.SkipWithError("the ensemble failed");
    workerCpu += CpuSeconds(RUSAGE_CHILDREN) - cpu;
  }
  const double members = static_cast<double>(kMembers) * static_cast<double>(state.iterations());
  state.counters["members/s"] = benchmark::Counter(members, benchmark::Counter::kIsRate);
  // The workers' CPU time per member: what the members cost whatever the
  // machine's load; against one worker it shows what parallel running adds.
  state.counters["worker_cpu_ms/member"] = 1e3 * workerCpu / members;
}
BENCHMARK(BM_Ensemble)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// mpirun -n 4 of the real program against --jobs 4 of the same.
void BM_EnsembleProgram(benchmark::State& state) {
  const std::string plan = DefaultPlan();
  const int mpi = static_cast<int>(state.range(0));
  setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
  setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = FreshOut();
    const std::string command =
        mpi ? "mpirun -n 4 --oversubscribe " TARNEK_ENSEMBLE_PROGRAM " " + plan + " --out " + out + " --quiet"
            : TARNEK_ENSEMBLE_PROGRAM " " + plan + " --out " + out + " --jobs 4 --quiet";
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the program failed");
  }
  state.SetLabel(mpi ? "mpirun -n 4" : "--jobs 4");
  state.counters["members/s"] =
      benchmark::Counter(static_cast<double>(kMembers) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnsembleProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// One default member with its metrics in this process, as a worker runs it.
void BM_DefaultMember(benchmark::State& state) {
  EnsemblePlan plan;
  const MessageBoxHandler previous = SetMessageBoxHandler([](WindowHandle, const char*, const char*, int) { return 1; });
  ReadEnsemblePlan(DefaultPlan().c_str(), plan);
  SetMessageBoxHandler(previous);
  SetPropertyPass(ComputeColumnsProperties);
  SetWorkerThreadLimit(1);
  LoadEnsembleBase(plan);
  const std::vector<double> values = MemberValues(plan, 0);
  for (auto _ : state) benchmark::DoNotOptimize(RunMember(plan, 0, values, "/tmp"));
  SetWorkerThreadLimit(0);
}
BENCHMARK(BM_DefaultMember)->Unit(benchmark::kMillisecond);

// The coordinator's cost per member: members that run no time step, 1000
// and 100 of them, the difference over 900, which leaves out the start and
// the final files. On one worker every member waits for the hand-out and the
// result (the round trip); the coordinator's own CPU time is measured on
// four workers.
void BM_Coordinator(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const std::string plan1000 = DefaultPlan(0);
  const std::string plan100 = plan1000 + ".100.toml";
  std::ofstream(plan100) << "members = 100\n[parameters]\nphase_ss = [0.0]\nend_of_tms = [0]\n";
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    double seconds[2], own[2];
    int k = 0;
    for (const std::string* plan : {&plan100, &plan1000}) {
      const std::string out = FreshOut();
      const auto start = std::chrono::steady_clock::now();
      const double cpu0 = CpuSeconds(RUSAGE_SELF);
      if (RunEnsembleInProcess(*plan, out, jobs) != 0) state.SkipWithError("the ensemble failed");
      own[k] = CpuSeconds(RUSAGE_SELF) - cpu0;
      seconds[k++] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    wall += (seconds[1] - seconds[0]) / 900;
    cpu += (own[1] - own[0]) / 900;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_us/member"] = 1e6 * wall / n;
  state.counters["coordinator_cpu_us/member"] = 1e6 * cpu / n;
}
BENCHMARK(BM_Coordinator)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// What the coordinator's sync of members.csv costs: one row appended and
// the file synced to disk, as it is at most once a second (so the figure
// in ms is the share of the coordinator's time in thousandths).
void BM_RowSync(benchmark::State& state) {
  const std::string path = "/tmp/tarnek_bench_ensemble_sync_" + std::to_string(getpid()) + ".csv";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  const std::string row(300, '1');
  for (auto _ : state) {
    if (write(fd, row.data(), row.size()) != static_cast<ssize_t>(row.size()) || fdatasync(fd) != 0)
      state.SkipWithError("cannot write or sync");
  }
  close(fd);
  unlink(path.c_str());
}
BENCHMARK(BM_RowSync)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
