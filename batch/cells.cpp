// The cells table of the batch tool: every cell of the finished section as
// one CSV row, time line by time line.
#include <cstdio>

#include "batch/batch.h"
#include "files/textfile.h"
#include "model/parameters.h"
#include "model/state.h"

namespace {

// Time lines between two redraws of the bar: about a hundred redraws.
int ProgressInterval(int frames) { return frames > 100 ? frames / 100 : 1; }

}  // namespace

int WriteCellsTable(const char* path) {
  AtomicSave save;
  std::FILE* file = OpenTextFileForWriting(save, path);
  if (!file) return 0;
  static char buffer[1 << 16];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);

  int ok = std::fputs("frame,node,elevation,thickness,facies,median,sorting,porosity,"
                      "permeability,class0,class1,class2,class3,class4\n",
                      file) >= 0;
  if (gArraysAllocated) {
    const int frames = gParams.nframes;
    const int interval = ProgressInterval(frames);
    for (int f = 0; ok && f < frames; ++f) {
      if (f % interval == 0) ShowWriteProgress(f, frames, "time lines written");
      for (int n = 0; ok && n <= gParams.nx; ++n) {
        ok = std::fprintf(file, "%d,%d,%.17g,%.17g,%d,%.17g,%.17g,%.17g,%.17g", f, n,
                          gStratFrame[f][n], gErosionThickness[f][n], gFacies[f][n],
                          gMedian[f][n], gSorting[f][n], gPoro[f][n], gPerm[f][n]) >= 0;
        for (int c = 0; ok && c < nGrSz; ++c)
          ok = std::fprintf(file, ",%.17g", gThGrSz[f][n][c]) >= 0;
        if (ok) ok = std::fputc('\n', file) != EOF;
      }
    }
    if (ok) ShowWriteProgress(frames, frames, "time lines written");
    EndProgressLine();
  }
  // A failed write also sets the stream's error flag, which the close reports.
  return CloseWrittenTextFile(save);
}
