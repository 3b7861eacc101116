// The figures a member reports: the section summary of the finished run
// (analysis/summary.h), what the shoreline did during it, and the OPM Flow
// figures when the plan runs flow per member.
#pragma once
#include <string>
#include <vector>

// The metric columns of members.csv, in order; the two flow figures last,
// only when the plan runs flow.
std::vector<const char*> MetricNames(int withFlow);
// The axis title of metric (an index of MetricNames(1)), with its unit.
const char* MetricTitle(int metric);
// Index of name in MetricNames(withFlow), -1 when none.
int FindMetric(const std::string& name, int withFlow);

// Steps that had a lagoon, counted after every time step by TrackTimeStep.
struct StepTrack {
  int steps = 0;
  int lagoonSteps = 0;
};
void ResetStepTrack(StepTrack& track);
// Reads gLagoonNode after a step.
void TrackTimeStep(StepTrack& track);

// The metrics of the finished run in the model arrays, MetricNames(0)
// order; NaN where a figure does not exist (no net cell: no mean).
std::vector<double> ComputeMemberMetrics(const StepTrack& track);
