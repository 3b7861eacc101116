// Labels of the flow runs a session compares: the run's number and what
// its parameters change against the session's first flow run.
#include <cstdio>
#include <string>
#include <vector>

#include "flow/flowrun.h"
#include "model/parameters.h"

namespace {

constexpr int kShownDifferences = 3;

std::string Number(double value) {
  // %g keeps six significant digits and drops trailing zeros, so 2500.0 reads "2500" and 0.25
  // reads "0.25".
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void Compare(std::vector<std::string>& out, const char* name, double run, double reference) {
  // The comparison is exact, without a tolerance, and only the run's own value is printed.
  if (run != reference) out.push_back(std::string(name) + " " + Number(run));
}

}  // namespace

std::vector<std::string> FlowParameterDifferences(const ModelParameters& run,
                                                  const ModelParameters& reference) {
  std::vector<std::string> d;
  // The field arrives as a pointer to member, so one visit reads the same parameter from both
  // records, and the visiting order becomes the order of the list.
  ForEachEditableField([&](const char* name, auto, auto field) {
    Compare(d, name, run.*field, reference.*field);
  });
  const int16_t* w = run.wellpositions;
  const int16_t* r = reference.wellpositions;
  // One moved well lists all three positions, as a single difference.
  if (w[0] != r[0] || w[1] != r[1] || w[2] != r[2])
    d.push_back("wells " + Number(w[0]) + " " + Number(w[1]) + " " + Number(w[2]));
  return d;
}

std::string FlowRunLabel(int number, const ModelParameters& run, const ModelParameters* reference) {
  std::string label = "run " + std::to_string(number);
  if (!reference) return label;
  std::vector<std::string> d = FlowParameterDifferences(run, *reference);
  if (d.empty()) return label + ": as run 1";
  label += ":";
  // Five differences show the first three, then ", +2 more".
  for (size_t i = 0; i < d.size() && i < kShownDifferences; ++i) label += (i ? ", " : " ") + d[i];
  if (d.size() > kShownDifferences) label += ", +" + std::to_string(d.size() - kShownDifferences) + " more";
  return label;
}
