// --summary and --trajectory: the section summary of the finished run with
// the cutoffs of the command line.
#include "analysis/summarytext.h"
#include "batch/batch.h"

int WriteBatchSummary(const BatchOptions& options) {
  SectionSummary summary;
  if (!ComputeSectionSummary(options.cutoffs, summary)) return 0;
  return WriteSectionSummaryJson(options.summaryFile, summary);
}

int WriteBatchTrajectory(const BatchOptions& options) {
  SectionSummary summary;
  if (!ComputeSectionSummary(options.cutoffs, summary)) return 0;
  return WriteTrajectoryCsv(options.trajectoryFile, summary);
}
