// A member's run, as `tarnek-batch --params` would run its parameters: the
// dialog's OK applies them (wells kept inside the grid) and prepares the
// run, the wave base is tested and the run simulated. The
// model's refusals arrive as message boxes; the first is the member's
// refusal message.
#include "ensemble/member.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/batch.h"
#include "display/view.h"
#include "files/atomicsave.h"
#include "files/textfile.h"
#include "flow/flowrun.h"
#include "model/curves.h"
#include "ensemble/metrics.h"
#include "export/eclipse.h"
#include "export/imex.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "params/paramdialog.h"
#include "sectiondata/sectiondata.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"
#include "wells/wells.h"

namespace {

// The plan's base case, stored once by LoadEnsembleBase. RunMember copies it back into the model's
// globals before each member, so nothing one member varied carries over into the next.
ModelParameters gBaseParams{};
ForcingCurve gBaseSeaLevelCurve, gBaseSupplyCurve;
StepTrack gTrack;
// Emptied at the start of RunMember and then holding the first non-empty box text of that member,
// from which the refused and failed statuses are built.
std::string gFirstBox;
void (*gTestHook)(int64_t) = nullptr;

// Stands in for the real message box during a member's run. It answers IdOk at once, so the
// calling code goes on without a user; later boxes are dropped because the first one names the
// cause.
int RecordFirstBox(WindowHandle, const char* text, const char*, int) {
  if (gFirstBox.empty() && text) gFirstBox = text;
  return IdOk;
}

void TrackStep(double, int16_t) { TrackTimeStep(gTrack); }

// The member's values into the dialog's working copy and the wells; the
// wells and the two supply values get the parameter file's checks, so that
// a member and a batch run of its parameter file refuse alike.
int ApplyMemberValues(const EnsemblePlan& plan, const std::vector<double>& values) {
  // Relies on RunMember having just restored gParams to the base: parameters the plan does not
  // vary keep the values taken over here.
  EditParamsFromModel();
  EditableParameters& e = gEditParams;
  int16_t wells[3] = {gParams.wellpositions[0], gParams.wellpositions[1], gParams.wellpositions[2]};
  int wellsVaried = 0;
  for (size_t k = 0; k < plan.parameters.size(); ++k) {
    const std::string name = VariedParameters()[static_cast<size_t>(plan.parameters[k].info)].name;
    const double v = values[k];
    const VariedParameter& p = plan.parameters[k];
    // For a curve the sampled value is an index into the parameter's own list, its fraction cut
    // off: 1.0 takes the second curve.
    if (name == "sea_level_curve") gEditSeaLevelCurve = p.curves[static_cast<size_t>(v)];
    if (name == "supply_curve") gEditSupplyCurve = p.curves[static_cast<size_t>(v)];
    // Visits the editable fields and sets the one whose name matches, converted to that field's
    // own type, so 12.7 for an integer field becomes 12. Curve and well names are dealt with by
    // the tests around it.
    ForEachEditableField([&](const char* field, auto edit, auto) {
      using Value = std::remove_reference_t<decltype(e.*edit)>;
      if (name == field) e.*edit = static_cast<Value>(v);
    });
    if (name.rfind("well", 0) == 0) {
      // The fifth character is the well's number, so "well1" sets wells[0]. The value goes through
      // int32_t because a double outside int16_t's range has no defined direct conversion.
      wells[name[4] - '1'] = static_cast<int16_t>(static_cast<int32_t>(v));
      wellsVaried = 1;
    }
  }
  // Checked only after the loop, when e.nx already holds this member's own grid size. Wells that
  // are not varied keep their base position and are checked along with the others: with a base of
  // 20, 50, 80, a middle well of 90 is refused. Equal positions pass.
  if (wellsVaried) {
    for (int16_t w : wells)
      if (w < 0 || w >= e.nx) {
        ShowMessageBox(nullptr, "out of range x well", "WARNING", MbOk | MbIconError);
        return 0;
      }
    if (!(wells[0] <= wells[1] && wells[0] <= wells[2] && wells[1] <= wells[2])) {
      ShowMessageBox(nullptr, "well position must be left,middle,right", "WARNING", MbOk | MbIconError);
      return 0;
    }
    // The wells go straight into gParams, not through the working copy, and have to be there
    // before ApplyEditParams prepares the run.
    std::copy(wells, wells + 3, gParams.wellpositions);
  }
  // Written as "not inside the range" so that a NaN, which fails both comparisons, is refused too.
  // The limits 0 and 0.1 themselves are accepted.
  if (!(e.amplitude_ss >= 0 && e.amplitude_ss <= 0.1)) {
    ShowMessageBox(nullptr, "Sediment supply amplitude out of range (<0 or >0.1)", "WARNING",
                   MbOk | MbIconError);
    return 0;
  }
  if (!(e.minimum_ss >= 0 && e.minimum_ss <= 0.1)) {
    ShowMessageBox(nullptr, "Sediment supply minimum out of range (<0 or >0.1)", "WARNING",
                   MbOk | MbIconError);
    return 0;
  }
  ApplyEditParams();
  ResetView();
  return 1;
}

// Creates each leading part of the path in turn: "out/members/00012" makes "out", then
// "out/members", then the whole. The search starts at 1 so that the slash of an absolute path does
// not yield an empty part. A part that exists already is accepted, since members share their
// parent folders.
int MakeFolder(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      std::string text = "Cannot create the folder " + part + ": " + std::strerror(errno);
      ShowMessageBox(nullptr, text.c_str(), "WARNING", MbOk | MbIconError);
      return 0;
    }
    if (slash == std::string::npos) return 1;
  }
}

// Stops at the first output that fails and returns 0; files written before it stay in the folder.
// A plan without member outputs makes no folder here.
int WriteMemberFiles(const EnsemblePlan& plan, int64_t member, const std::string& outDir) {
  if (!plan.anyMemberOutput()) return 1;
  const std::string folder = MemberFolder(outDir, member);
  if (!MakeFolder(folder)) return 0;
  const MemberOutputs& o = plan.outputs;
  auto path = [&](const char* name) { return folder + "/" + name; };
  if (o.parameters && !WriteExactParameterFile(path("parameters.tpf").c_str())) return 0;
  if (o.cells && !WriteCellsTable(path("cells.csv").c_str())) return 0;
  if (o.wells && !WriteWellFile(path("wells.twf").c_str())) return 0;
  if (o.imex && !WriteImexDeck(path("imex.dat").c_str())) return 0;
  if (o.eclipse && !WriteEclipseDeck(path("TARNEK.DATA").c_str())) return 0;
  if (o.netcdf && !WriteSectionNetcdf(path("section.nc").c_str())) return 0;
  if (o.vtk && !WriteSectionVtk(path("section.vtu").c_str())) return 0;
  for (const std::string& type : o.pictures) {
    const std::string picture = path(("section." + type).c_str());
    // Holds bare pointers into picture and the plan's strings, so both must outlive the
    // WriteBatchPicture call.
    BatchOptions options;
    options.pictureFile = picture.c_str();
    options.property = o.property.c_str();
    options.layout = o.layout.c_str();
    if (!WriteBatchPicture(options)) return 0;
  }
  return 1;
}

// OPM Flow on the member's section, ended by a watchdog after `seconds`
// (a member whose deck makes flow crawl must not hold its worker for
// ever). 1 on success; timedOut says whether the watchdog ended it.
int RunFlowWithLimit(const char* dir, FlowResult* result, int seconds, int* timedOut) {
  std::atomic<int> cancel{0};
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The wait ends early only when finished is true, so a spurious wakeup does not cancel the
    // run, and a run that ended before this thread got here is noticed at once.
    if (!finishedChanged.wait_for(lock, std::chrono::seconds(seconds), [&] { return finished; })) cancel = 1;
  });
  const int ok = RunFlowOnSectionWith(dir, result, nullptr, nullptr, &cancel);
  {
    // Set under the mutex so that the change cannot fall between the watchdog's test and its
    // sleep, where the notification would be lost and the full limit waited out.
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  finishedChanged.notify_all();
  // The thread uses this function's locals, so it must end before they do. After the join cancel
  // no longer changes; a run that succeeded just as the limit passed still counts as a success.
  watchdog.join();
  *timedOut = !ok && cancel.load();
  return ok;
}

// Keeps a box text on one line of the results: each line break becomes a space and trailing spaces
// go. A text of nothing but blanks comes back empty.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Builds the status and metric columns of a member's row. Metrics that are missing become empty
// fields, so a refused member's row has as many columns as a done one's.
std::string Tail(const EnsemblePlan& plan, const std::string& status, const std::vector<double>& metrics) {
  std::string tail = CsvField(status);
  for (size_t k = 0; k < MetricNames(plan.flow).size(); ++k)
    tail += "," + (k < metrics.size() ? FormatNumber(metrics[k]) : std::string());
  return tail;
}

}  // namespace

// Must succeed before the first RunMember. Without a base file the startup defaults are the base;
// when loading fails, the stored base is left as it was.
int LoadEnsembleBase(const EnsemblePlan& plan) {
  SetBatchStartupDefaults(1600, 900);
  if (!plan.basePath.empty() && !LoadBatchParameters(plan.basePath.c_str())) return 0;
  gBaseParams = gParams;
  gBaseSeaLevelCurve = gSeaLevelCurve;
  gBaseSupplyCurve = gSupplyCurve;
  return 1;
}

std::string MemberFolder(const std::string& outDir, int64_t member) {
  char name[32];
  // Five digits are the minimum width, not a limit: 42 gives members/00042 and 123456 keeps its
  // six digits.
  std::snprintf(name, sizeof name, "members/%05lld", static_cast<long long>(member));
  return outDir + "/" + name;
}

// NaN becomes an empty text, which leaves an empty field in a table.
std::string FormatNumber(double value) {
  if (std::isnan(value)) return std::string();
  char text[64];
  // Whole numbers as integers (200000, not 2e+05); they read back exactly.
  if (value == std::floor(value) && std::abs(value) < 1e15) {
    // Negative zero equals 0 and is replaced by plain 0.0, which would otherwise print as "-0".
    std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
    return text;
  }
  // Without a precision, to_chars gives the shortest text that reads back as the same double,
  // whatever the locale: 0.1 stays "0.1". Infinities come here too, being over the limit above.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Runs one member from start to end in the model's globals and returns its status and metrics as
// the end of a CSV row. Refusals and failures are reported in that text, not by a return code, and
// the message box handler is put back before returning.
std::string RunMember(const EnsemblePlan& plan, int64_t member, const std::vector<double>& values,
                      const std::string& outDir) {
  if (gTestHook) gTestHook(member);
  gFirstBox.clear();
  const MessageBoxHandler previous = SetMessageBoxHandler(RecordFirstBox);
  SetBatchStartupDefaults(1600, 900);
  gParams = gBaseParams;
  gSeaLevelCurve = gBaseSeaLevelCurve;
  gSupplyCurve = gBaseSupplyCurve;
  // The batch tool prepares twice more around the wave-base test; the test
  // only reads the prepared topography, so one preparation (the OK's) gives
  // the same run.
  const int ran = ApplyMemberValues(plan, values) && gArraysAllocated && WaveBaseTest();
  std::string status = "done";
  std::vector<double> metrics;
  if (ran) {
    // gTrack is shared by successive members, so it is emptied before TrackStep starts adding this
    // run's time steps to it.
    ResetStepTrack(gTrack);
    RunHooks hooks{};
    hooks.livePlotStep = TrackStep;
    SetRunHooks(hooks);
    SimulateRun();
    SetRunHooks(RunHooks{});
    metrics = ComputeMemberMetrics(gTrack);
    // The metrics are kept when a file fails: the row then says failed but still has its numbers,
    // and flow is not started.
    if (!WriteMemberFiles(plan, member, outDir)) status = "failed: " + OneLine(gFirstBox);
    if (plan.flow && status == "done") {
      FlowResult flow;
      const std::string dir = MemberFolder(outDir, member) + "/flow";
      int timedOut = 0;
      if (RunFlowWithLimit(dir.c_str(), &flow, plan.flowTimeLimit, &timedOut)) {
        // Tail matches metrics to columns by position alone, so these two must be added in the
        // order MetricNames gives them. If flow fails, their columns stay empty.
        metrics.push_back(flow.finalOilTotal);
        metrics.push_back(flow.recoveryFactor);
      } else if (timedOut) {
        status = "failed: flow: ended at the time limit of " + std::to_string(plan.flowTimeLimit) + " s";
      } else {
        status = "failed: flow: " + OneLine(gFirstBox);
      }
    }
  } else {
    // A refusal that showed no box gets a general text, so the status still gives a reason.
    status = "refused: " + OneLine(gFirstBox.empty() ? "the model refused the parameters" : gFirstBox);
  }
  SetMessageBoxHandler(previous);
  return Tail(plan, status, metrics);
}

// Writes the parameters now in gParams, so it has to run while the member's values are still in
// force. Numbers go through FormatNumber so that reading them back gives the same doubles.
int WriteExactParameterFile(const char* path) {
  AtomicSave save;
  std::FILE* file = BeginAtomicSave(save, path, "w");
  if (!file) {
    std::string text = std::string("Could not open file ") + path + ": " + std::strerror(save.error);
    ShowMessageBox(nullptr, text.c_str(), "WARNING", MbOk | MbIconError);
    return 0;
  }
  const ModelParameters& p = gParams;
  // The fault values are written as the parameter writer does (the model
  // uses none of them), kept inside the grid.
  const int faultPosition = p.nx > 5 ? 5 : p.nx - 1;
  // The values carry no names: their order alone says which is which, so format and arguments must
  // be changed together. The fault position is 5, or the last column on a small grid: nx of 4
  // gives 3.
  std::fprintf(file,
               "# Parameter file for TARNEK, a coastal barrier simulation program\n"
               "# An ensemble member, every value exact\n"
               "%d\n%d\n%s\n%s\n%d\n%d\n%d %d %d\n%d\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%d\n%d\n%s\n",
               p.nx, p.dx, FormatNumber(p.h0).c_str(), FormatNumber(p.dy).c_str(), p.end_of_tms, p.dt,
               p.wellpositions[0], p.wellpositions[1], p.wellpositions[2], p.timelineInterval,
               FormatNumber(p.wavelength_sl).c_str(), FormatNumber(p.phase_sl).c_str(),
               FormatNumber(p.amplitude_sl).c_str(), FormatNumber(p.wavelength_ss).c_str(),
               FormatNumber(p.phase_ss).c_str(), FormatNumber(p.amplitude_ss).c_str(),
               FormatNumber(p.minimum_ss).c_str(), faultPosition, -1, "0.345");
  // The curves in force, by absolute name (the reader takes those as given).
  if (CurveInForce(gSeaLevelCurve)) std::fprintf(file, "sea-level curve: %s\n", gSeaLevelCurve.path.c_str());
  if (CurveInForce(gSupplyCurve)) std::fprintf(file, "supply curve: %s\n", gSupplyCurve.path.c_str());
  std::fputs("# end of file\n", file);
  // The file counts as written only when the commit succeeds; until then no result of the writes
  // above has been tested.
  if (!CommitAtomicSave(save)) {
    std::string text = std::string("Cannot write ") + path + ": " + std::strerror(save.error);
    ShowMessageBox(nullptr, text.c_str(), "WARNING", MbOk | MbIconError);
    return 0;
  }
  return 1;
}

// The hook is called at the very start of RunMember, before the member's state is set up; nullptr
// removes it.
void SetMemberTestHook(void (*hook)(int64_t member)) { gTestHook = hook; }
