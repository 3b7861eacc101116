#include "tests/fuzz/fuzz_entries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "model/parameters.h"
#include "model/state.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"
#include "wells/wells.h"

namespace {

int SilentBox(WindowHandle, const char*, const char*, int) { return IdOk; }

// One in-memory file per process, rewritten for every input; the readers
// open it by name as they open any file.
const char* InputPath(const uint8_t* data, size_t size) {
  static int fd = -1;
  static char path[64];
  if (fd < 0) {
    fd = memfd_create("tarnek-fuzz", 0);
    if (fd < 0) std::abort();
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    SetMessageBoxHandler(SilentBox);
  }
  if (ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  return path;
}

volatile double gSink = 0;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int FuzzParameterFile(const uint8_t* data, size_t size) {
  const char* path = InputPath(data, size);
  SetModelDefaults();
  gEditParams = EditableFromModel();
  int loaded = ReadParameterFile(path);
  const int16_t* w = gParams.wellpositions;
  for (int k = 0; k < 3; ++k) Require(w[k] >= 0 && w[k] < gParams.nx);
  Require(w[0] <= w[1] && w[1] <= w[2]);
  Require(gParams.fault_position >= 0 && gParams.fault_position <= gParams.nx);
  Require(gEditParams.amplitude_ss >= 0 && gEditParams.amplitude_ss <= 0.1);
  Require(gEditParams.minimum_ss >= 0 && gEditParams.minimum_ss <= 0.1);
  Require(gParams.nx == 100);  // a load never touches the model's own grid
  if (loaded) {
    Require(gParams.fault_position < gParams.nx);
    // The grid applied on OK may be smaller: the wells follow it.
    gParams.nx = gEditParams.nx;
    KeepWellsInsideGrid();
    int last = gParams.nx > 0 ? gParams.nx - 1 : 0;
    for (int k = 0; k < 3; ++k) Require(w[k] >= 0 && w[k] <= last);
  }
  return 0;
}

int FuzzWellFile(const uint8_t* data, size_t size) {
  const char* path = InputPath(data, size);
  if (!gArraysAllocated) {
    SetModelDefaults();
    gParams.nx = 20;
    gParams.end_of_tms = 2 * gParams.dt;
    if (!PrepareRun()) std::abort();
  }
  Require(ReadWellFile(path) == 1);
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    const ImportedWell& well = gImportedWells[k];
    Require(well.count >= 0 && well.count <= kMaxWellSamples);
    for (int i = 0; i < well.count; ++i) sum += well.height[i] + well.perm[i];
    // What the display reads at an imported well: the base surface there.
    if (ImportedWellInsideGrid(k)) sum += gStratFrame[0][well.node];
  }
  gSink = sum;  // keeps the reads
  return 0;
}
