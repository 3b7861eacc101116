// Wells: the logs of the three model wells written to a well file, and the
// logs of such a file read back as imported wells for display.
#pragma once
#include <cstdio>
#include <cstdint>

#include "platform/window.h"

constexpr int kMaxWellSamples = 700;

struct ImportedWell {
  int16_t node;                    // node at which the log is drawn (as read; not tied to the grid)
  int16_t count;                   // samples stored, 0 .. kMaxWellSamples
  double height[kMaxWellSamples];  // m above time line 0 at the node, upward
  double perm[kMaxWellSamples];    // millidarcy
};

extern ImportedWell gImportedWells[3];  // zero at start-up; ReadWellFile
extern int gWellsImported;              // 1 after the first import whose dialog returned a name

void ExportWells(WindowHandle owner);
int ImportWells(WindowHandle owner);
// 1 when the file was written completely, else 0 after a "WARNING" box.
int WriteWellFile(const char* path);
void WriteWellLog(FILE* file, int node);
// 1 when the file was opened and read, else 0 after a "WARNING" box.
int ReadWellFile(const char* path);

// 1 when imported well k (0, 1, 2) stands on a node of the grid in force
// (0 .. nx) and the model arrays exist, so that its node may index them.
// The file's nodes are kept as read; whoever draws at them asks this first.
int ImportedWellInsideGrid(int k);
