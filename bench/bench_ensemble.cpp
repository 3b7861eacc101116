// Speed of ensembles: 1000 members of the default run with their metrics on
// 1, 2, 4 and all cores (members per second; parallel efficiency against
// one worker is members/s over jobs times the one-worker rate), the same
// under mpirun -n 4, one default member alone, and what the coordinator
// costs per member (its own CPU time, and the round trip of a member that
// does no time step).
#include <benchmark/benchmark.h>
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

// The whole program in this process (the coordinator here, its workers forked).
int RunInProcess(const std::string& plan, const std::string& out, int jobs) {
  EnsembleOptions options;
  options.planFile = plan.c_str();
  options.outDir = out;
  options.jobs = jobs;
  options.quiet = 1;
  int argc = 0;
  char** argv = nullptr;
  return RunEnsemble(options, &argc, &argv);
}

void BM_Ensemble(benchmark::State& state) {
  const std::string plan = DefaultPlan();
  const int jobs = static_cast<int>(state.range(0));
  double coordinatorCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string out = FreshOut();
    state.ResumeTiming();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    if (RunInProcess(plan, out, jobs) != 0) state.SkipWithError("the ensemble failed");
    coordinatorCpu += CpuSeconds(RUSAGE_SELF) - cpu;
  }
  state.counters["members/s"] =
      benchmark::Counter(static_cast<double>(kMembers) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["coordinator_us/member"] =
      1e6 * coordinatorCpu / (static_cast<double>(kMembers) * static_cast<double>(state.iterations()));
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

// The coordinator's round trip: members that run no time step, on one
// worker, so that every member waits for the hand-out and the result. The
// time per member is the difference between 1000 and 100 members over 900,
// which leaves out the start and the final files.
void BM_CoordinatorRoundTrip(benchmark::State& state) {
  const std::string plan1000 = DefaultPlan(0);
  const std::string plan100 = plan1000 + ".100.toml";
  std::ofstream(plan100) << "members = 100\n[parameters]\nphase_ss = [0.0]\nend_of_tms = [0]\n";
  double perMember = 0;
  for (auto _ : state) {
    double seconds[2];
    int k = 0;
    for (const std::string* plan : {&plan100, &plan1000}) {
      const std::string out = FreshOut();
      const auto start = std::chrono::steady_clock::now();
      if (RunInProcess(*plan, out, 1) != 0) state.SkipWithError("the ensemble failed");
      seconds[k++] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    perMember += (seconds[1] - seconds[0]) / 900;
  }
  state.counters["us/member"] = 1e6 * perMember / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoordinatorRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
