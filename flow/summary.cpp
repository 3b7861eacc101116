// The summary flow wrote, read with OPM's own reader (opm-common's ESmry).
// The only file that includes OPM's headers. ESmry reads a truncated
// UNSMRY without complaint (the missing values come out as garbage), so the
// file's records are first checked whole with OPM's EclFile, which compares
// every record's head and tail.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <opm/io/eclipse/ESmry.hpp>
#include <opm/io/eclipse/EclFile.hpp>
#include <string>

#include "flow/flowrun.h"
#include "platform/msgbox.h"

namespace {

constexpr const char* kCaption = "OPM Flow";
// The smallest whole record of an unformatted ECLIPSE file: a 16-byte
// header between two 4-byte markers. Shorter files crash the reader.
constexpr long long kSmallestRecord = 24;

void Report(const std::string& text) {
  ShowMessageBox(gMainWindow, text.c_str(), kCaption, MbOk | MbIconWarning);
}

long long FileSize(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

// "X.SMSPEC" -> "X.UNSMRY"
std::string UnsmryOf(const std::string& smspec) {
  size_t dot = smspec.rfind('.');
  size_t slash = smspec.rfind('/');
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? smspec
                         : smspec.substr(0, dot);
  return stem + ".UNSMRY";
}

int CheckFile(const std::string& path, const char* what) {
  long long size = FileSize(path);
  if (size < 0) {
    Report("The OPM Flow summary is missing:\n" + path + "\n(" + what + ")");
    return 0;
  }
  if (size < kSmallestRecord) {
    Report("The OPM Flow summary file is empty:\n" + path);
    return 0;
  }
  return 1;
}

int CheckRecords(const std::string& path) {
  try {
    Opm::EclIO::EclFile file(path);
    file.loadData();
  } catch (const std::exception& e) {
    Report("The OPM Flow summary file is truncated or damaged:\n" + path + "\n" + e.what());
    return 0;
  }
  return 1;
}

const char* const kVectors[] = {"TIME", "FOPR", "FOPT", "FWCT", "FPR", "FOIP"};

std::string ProducerBhpKey() { return std::string("WBHP:") + kFlowProducer; }

void CopySeries(const std::vector<float>& from, std::vector<double>& to) {
  to.assign(from.begin(), from.end());
}

// Pulls the plotted vectors, either at every time step or at report steps.
void FillSeries(const Opm::EclIO::ESmry& s, bool reportSteps, FlowSeries& out) {
  auto get = [&](const std::string& key, std::vector<double>& to) {
    if (reportSteps)
      CopySeries(s.get_at_rstep(key), to);
    else
      CopySeries(s.get(key), to);
  };
  get("TIME", out.days);
  get("FOPR", out.oilRate);
  get("FOPT", out.oilTotal);
  get("FWCT", out.waterCut);
  get("FPR", out.pressure);
  get(ProducerBhpKey(), out.producerBhp);
}

int SeriesComplete(const FlowSeries& s) {
  const size_t n = s.days.size();
  if (n == 0) return 0;
  for (const std::vector<double>* v :
       {&s.days, &s.oilRate, &s.oilTotal, &s.waterCut, &s.pressure, &s.producerBhp}) {
    if (v->size() != n) return 0;
    for (double x : *v)
      if (!std::isfinite(x)) return 0;
  }
  return 1;
}

}  // namespace

int ReadFlowSummaryFile(const char* smspecPath, FlowResult* out) {
  const std::string smspec(smspecPath ? smspecPath : "");
  const std::string unsmry = UnsmryOf(smspec);
  if (!CheckFile(smspec, "no .SMSPEC: flow wrote no summary") ||
      !CheckFile(unsmry, "no .UNSMRY: flow wrote no summary values") || !CheckRecords(smspec) ||
      !CheckRecords(unsmry))
    return 0;
  FlowResult r;
  try {
    Opm::EclIO::ESmry summary(smspec);
    std::vector<std::string> keys(std::begin(kVectors), std::end(kVectors));
    keys.push_back(ProducerBhpKey());
    for (const std::string& key : keys) {
      if (!summary.hasKey(key)) {
        Report("The OPM Flow summary has no " + key + ":\n" + smspec);
        return 0;
      }
    }
    FillSeries(summary, false, r.steps);
    FillSeries(summary, true, r.reports);
    const std::vector<float>& oip = summary.get("FOIP");
    if (oip.empty() || r.steps.oilTotal.empty()) {
      Report("The OPM Flow summary holds no time step:\n" + smspec);
      return 0;
    }
    // Stock-tank oil is only produced, never injected: what is in place at
    // the first step plus what was produced by then was there at the start.
    r.oilInPlace = static_cast<double>(oip.front()) + r.steps.oilTotal.front();
  } catch (const std::exception& e) {
    Report("The OPM Flow summary could not be read:\n" + smspec + "\n" + e.what());
    return 0;
  }
  if (!SeriesComplete(r.steps) || !SeriesComplete(r.reports) || !(r.oilInPlace > 0.0) ||
      !std::isfinite(r.oilInPlace)) {
    Report("The OPM Flow summary is incomplete (no time step, or values that are not numbers):\n" +
           smspec);
    return 0;
  }
  ComputeFlowFigures(&r);
  *out = std::move(r);
  return 1;
}

int ReadFlowSummary(const char* dir, FlowResult* out) {
  std::string path = std::string(dir ? dir : ".") + "/" + kFlowCaseName + ".SMSPEC";
  return ReadFlowSummaryFile(path.c_str(), out);
}
