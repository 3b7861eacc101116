#include <cstdint>
#include <cstdio>
#include <string>

#include "files/textfile.h"
#include "model/parameters.h"
#include "model/state.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "wells/wells.h"

ImportedWell gImportedWells[3] = {};
int gWellsImported = 0;

namespace {

constexpr int kLineBufferSize = 255;          // lines are read 254 characters at a time

int NodeInsideGrid(int node) { return node >= 0 && node <= gParams.nx; }

// Time lines 1 .. nframes - 1 that give a sample: every depositing one, and
// the first of every run of non-deposition or erosion.
template <typename Sample>
void ForEachSample(int node, Sample sample) {
  double height = 0.0;
  int inRun = 0;
  for (int i = 1; i < gParams.nframes; ++i) {
    double d = gErosionThickness[i][node];
    height += d;
    if (d > kAbsentThickness) {  // a layer of exactly the threshold is none here
      sample(i, height);
      inRun = 0;
    } else if (!inRun) {
      sample(i, height);
      inRun = 1;
    }
  }
}

// A missing line reads as an empty one, which parses as nothing.
void ReadLine(FILE* file, char* line) {
  if (!ReadTextLine(file, line, kLineBufferSize - 1)) line[0] = '\0';
}

void ReportExcessSamples(const int sampleLines[3]) {
  std::string text;
  for (int k = 0; k < 3; ++k) {
    if (sampleLines[k] <= kMaxWellSamples) continue;
    char part[120];
    std::snprintf(part, sizeof part, "Well %d has %d samples; only the first %d were imported.\n",
                  k + 1, sampleLines[k], kMaxWellSamples);
    text += part;
  }
  if (!text.empty())
    ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconWarning);
}

// One well's count line and sample lines. Stores at most kMaxWellSamples and
// passes over the rest, so that the next well starts at its own lines.
// Returns the number of sample lines passed over.
int ReadWellLog(FILE* file, ImportedWell& well) {
  char line[kLineBufferSize] = "";
  ReadLine(file, line);
  int count = 0;
  if (std::sscanf(line, "%d", &count) < 1 || count < 0) count = 0;
  int stored = 0, passed = 0;
  for (; passed < count; ++passed) {
    if (!ReadTextLine(file, line, kLineBufferSize - 1)) break;  // the file ended early
    if (stored >= kMaxWellSamples) continue;
    double height = 0.0, perm = 0.0;
    std::sscanf(line, "%lg%lg", &height, &perm);
    well.height[stored] = height;
    well.perm[stored] = perm;
    ++stored;
  }
  well.count = static_cast<int16_t>(stored);
  return passed;
}

}  // namespace

void WriteWellLog(FILE* file, int node) {
  if (!gArraysAllocated || !NodeInsideGrid(node)) {
    std::fprintf(file, "%d\n\n", 0);  // no column there: an empty log
    return;
  }
  int count = 0;
  ForEachSample(node, [&](int, double) { ++count; });
  std::fprintf(file, "%d\n", count);
  ForEachSample(node, [&](int i, double height) {
    std::fprintf(file, "%7.3f %7.3f \n", height, gPerm[i][node]);
  });
  std::fprintf(file, "\n");
}

int WriteWellFile(const char* path) {
  if (!gArraysAllocated) return 0;  // no model state: nothing to write
  AtomicSave save;
  FILE* file = OpenTextFileForWriting(save, path);
  if (!file) return 0;
  const int16_t* w = gParams.wellpositions;
  std::fprintf(file, "nx: \t\t\t\t %d\n", gParams.nx);
  std::fprintf(file, "end_of_tms:    %ld\n", static_cast<long>(gParams.end_of_tms));
  std::fprintf(file, "dt:            %ld\n", static_cast<long>(gParams.dt));
  std::fprintf(file, "%d %d %d (wellpositions)\n", w[0], w[1], w[2]);
  std::fprintf(file, " height  perm\n");
  std::fprintf(file, "Well 1 @ node %d\n", w[0]);
  WriteWellLog(file, w[0]);
  std::fprintf(file, "Well 2 @ node %d\n", w[1]);
  WriteWellLog(file, w[1]);
  std::fprintf(file, "Well 3 - node %d\n", w[2]);
  WriteWellLog(file, w[2]);
  return CloseWrittenTextFile(save);
}

int ReadWellFile(const char* path) {
  FILE* file = OpenTextFileForReading(path);
  if (!file) return 0;
  char line[kLineBufferSize] = "";
  for (int i = 0; i < 3; ++i) ReadLine(file, line);
  ReadLine(file, line);
  int node[3] = {0, 0, 0};
  std::sscanf(line, "%d %d %d", &node[0], &node[1], &node[2]);
  int sampleLines[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    gImportedWells[k].node = static_cast<int16_t>(node[k]);
    ReadLine(file, line);  // column header or the empty line closing the previous well
    ReadLine(file, line);  // well header
    sampleLines[k] = ReadWellLog(file, gImportedWells[k]);
  }
  std::fclose(file);
  ReportExcessSamples(sampleLines);
  return 1;
}

int ImportedWellInsideGrid(int k) {
  if (k < 0 || k > 2 || !gArraysAllocated) return 0;
  int node = gImportedWells[k].node;
  return node >= 0 && node <= gParams.nx;
}
