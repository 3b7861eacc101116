// The road of a flow run: deck into the work folder, flow as a child
// process on it, the summary read back and the report-step CSV written.
#include "flow/flowrun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "export/eclipse.h"
#include "export/imex.h"
#include "flow/child.h"
#include "platform/msgbox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "OPM Flow";
constexpr int kShownErrorLines = 12;
constexpr int kShownOutputLines = 8;

// flow's files of an earlier run in the same folder: removed first, so that
// a failed run is never read as if it had written them.
const char* const kFlowOutputs[] = {".PRT", ".SMSPEC", ".UNSMRY", ".EGRID", ".INIT",
                                    ".UNRST", ".DBG", ".INFOSTEP", ".RSM"};

std::string Join(const char* dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

void RemoveEarlierOutputs(const char* dir) {
  std::error_code ignored;
  for (const char* extension : kFlowOutputs)
    fs::remove(Join(dir, std::string(kFlowCaseName) + extension), ignored);
  fs::remove(Join(dir, kFlowSummaryCsvName), ignored);
}

std::string LastLines(const std::string& text, int count) {
  std::deque<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    lines.push_back(line);
    if (static_cast<int>(lines.size()) > count) lines.pop_front();
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

void Trim(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
}

}  // namespace

std::string FlowExecutable() {
  const char* chosen = std::getenv(kFlowExecutableVariable);
  return chosen && *chosen ? std::string(chosen) : std::string("flow");
}

std::vector<std::string> FlowArguments(const std::string& dir) {
  return {FlowExecutable(), (fs::path(dir) / kFlowDeckName).string(), "--output-dir=" + dir};
}

// Without the first, the MPI library of flow starts a helper daemon of its
// own session, which a cancel would not reach. One OpenMP thread unless the
// user chose otherwise: a section is a few thousand cells, and flow's two
// default threads spin-wait for each other on a busy machine (measured: 4 s
// of CPU with one thread, 27 s with two, the same FOPT).
std::vector<std::string> FlowExtraEnvironment() {
  std::vector<std::string> env = {"OMPI_MCA_ess_singleton_isolated=1"};
  const char* threads = std::getenv("OMP_NUM_THREADS");
  if (!threads || !*threads) env.push_back("OMP_NUM_THREADS=1");
  return env;
}

int ParseFlowReportStep(const char* line, int* step, int* count) {
  if (!line) return 0;
  while (*line == ' ') ++line;
  const char* key = "Report step ";
  if (std::strncmp(line, key, std::strlen(key)) != 0) return 0;
  int n = 0, total = 0;
  if (std::sscanf(line + std::strlen(key), " %d/%d", &n, &total) != 2 || n < 0 || total <= 0)
    return 0;
  if (step) *step = n;
  if (count) *count = total;
  return 1;
}

int WriteFlowDeck(const char* dir) {
  if (RefuseExportWithoutRun()) return 0;
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    std::string text = std::string("Could not create the folder for the OPM Flow run\n") + dir +
                       "\n" + error.message();
    ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
    return 0;
  }
  return WriteEclipseDeck(Join(dir, kFlowDeckName).c_str());
}

// Each "Error:" message of the PRT with the lines that follow it up to the
// next empty line; the closing "Error summary" table is not one.
std::string FlowErrorLines(const char* dir, int maxLines) {
  std::ifstream prt(Join(dir, std::string(kFlowCaseName) + ".PRT"));
  std::deque<std::string> kept;
  std::string line;
  bool inMessage = false;
  while (std::getline(prt, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool blank = line.find_first_not_of(" \t") == std::string::npos;
    if (line.rfind("Error:", 0) == 0) inMessage = true;
    if (line.rfind("Error summary", 0) == 0 || blank) inMessage = false;
    if (!inMessage) continue;
    kept.push_back(line);
    if (static_cast<int>(kept.size()) > maxLines) kept.pop_front();
  }
  std::string out;
  for (const std::string& l : kept) out += l + "\n";
  return out;
}

void ReportFlowFailure(const char* dir, int exitStatus, const std::string& outputTail) {
  std::string how = exitStatus >= 0 ? "with exit status " + std::to_string(exitStatus)
                                    : std::string("abnormally");
  std::string lines = FlowErrorLines(dir, kShownErrorLines);
  std::string text = "OPM Flow ended " + how + ".\n\n";
  if (!lines.empty())
    text += lines;
  else if (!outputTail.empty())
    text += "Its last output:\n" + LastLines(outputTail, kShownOutputLines);
  Trim(text);
  text += "\n\nThe deck and flow's files are in\n" + std::string(dir);
  ShowMessageBox(gMainWindow, text.c_str(), kCaption, MbOk | MbIconError);
}

void ReportFlowMissing(const std::string& program) {
  std::string text = "OPM Flow could not be started: " + program +
                     " was not found.\nThe Debian package " + kFlowPackage + " provides flow.";
  ShowMessageBox(gMainWindow, text.c_str(), kCaption, MbOk | MbIconError);
}

int RunFlowOnSectionWith(const char* dir, FlowResult* out, FlowLineHandler onLine, void* context,
                         const std::atomic<int>* cancel) {
  if (!dir || !*dir || !out) return 0;
  if (!WriteFlowDeck(dir)) return 0;
  RemoveEarlierOutputs(dir);
  ChildOutcome child;
  RunChild(FlowArguments(dir), FlowExtraEnvironment(), onLine, context, cancel, child);
  if (!child.started) {
    if (child.startError == ENOENT || child.startError == EACCES) {
      ReportFlowMissing(FlowExecutable());
    } else {
      std::string text = "OPM Flow could not be started: " + FlowExecutable() + "\n" +
                         std::strerror(child.startError);
      ShowMessageBox(gMainWindow, text.c_str(), kCaption, MbOk | MbIconError);
    }
    return 0;
  }
  if (child.cancelled) return 0;
  if (child.exitStatus != 0) {
    ReportFlowFailure(dir, child.exitStatus, child.tail);
    return 0;
  }
  if (!ReadFlowSummary(dir, out)) return 0;
  return WriteFlowSummaryCsv(Join(dir, kFlowSummaryCsvName).c_str(), *out);
}

int RunFlowOnSection(const char* dir, FlowResult* out) {
  return RunFlowOnSectionWith(dir, out, nullptr, nullptr, nullptr);
}
