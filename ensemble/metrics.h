// The figures a member reports: the reservoir summary of the finished
// section and what the shoreline did during the run.
#pragma once
#include <string>
#include <vector>

// The metric columns of members.csv, in order.
const std::vector<const char*>& MetricNames();
// The axis title of a metric, with its unit.
const char* MetricTitle(int metric);
// Index of name in MetricNames(), -1 when none.
int FindMetric(const std::string& name);

// What the time steps leave behind that the final arrays do not keep;
// gathered after every step by TrackTimeStep.
struct StepTrack {
  int steps = 0;
  int firstShoreNode = -1;  // shoreline node after the first step
  int lastShoreNode = -1;   // after the last step
  int lagoonSteps = 0;      // steps with a lagoon
};
void ResetStepTrack(StepTrack& track);
// Reads gShoreNode and gLagoonNode after a step.
void TrackTimeStep(StepTrack& track);

// The metrics of the finished run in the model arrays, in MetricNames()
// order; NaN where a figure does not exist (no net cell: no mean).
std::vector<double> ComputeMemberMetrics(const StepTrack& track);
