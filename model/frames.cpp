// Time-line surfaces from the surviving layer thicknesses.
#include <algorithm>
#include <cstddef>

#include "model/parallel.h"
#include "model/parameters.h"
#include "model/pendingclear.h"
#include "model/state.h"

// Time line 0 is the initial surface lowered by what erosion took from the
// base layer; every later time line lies on the one below plus the surviving
// thickness of its layer. Reads begintopo, gErosionThickness; writes
// gStratFrame. Columns are independent: a large section shares them out
// among the cores, each column built bottom-up as always.
void BuildFrames() {
  if (!gArraysAllocated) return;
  AwaitClearedModelArrays();  // a Pause while the run still clears rows
  const int frames = gParams.nframes;
  const size_t columns = static_cast<size_t>(gParams.nx) + 1;
  // At least some 64 thousand cells (512 KB of time lines) a thread: a
  // million-cell section then takes every core of a 15-core machine.
  const size_t minColumns = std::max<size_t>(1, (size_t{1} << 16) / static_cast<size_t>(std::max(frames, 1)));
  ParallelFor(columns, minColumns, [frames](size_t first, size_t end) {
    for (size_t n = first; n < end; ++n)
      gStratFrame[0][n] = begintopo[n] + (gErosionThickness[0][n] - base_thickness);
    for (int f = 1; f < frames; ++f) {
      const double* below = gStratFrame[f - 1];
      const double* layer = gErosionThickness[f];
      double* line = gStratFrame[f];
      for (size_t n = first; n < end; ++n) line[n] = below[n] + layer[n];
    }
  });
}
