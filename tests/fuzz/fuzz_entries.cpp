/*
 * Each entry puts the fuzz bytes into an in-memory file, hands its path to a reader of the program
 * and aborts when what the reader left behind breaks a rule. A rejected input is a normal outcome
 * for parameter and curve files, while a well file must be accepted whatever it holds. The readers
 * work on the model's global state, so an entry sets that state up before reading. The entries
 * return 0 whenever they return at all.
 */
#include "tests/fuzz/fuzz_entries.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/curves.h"
#include "model/parameters.h"
#include "model/state.h"
#include "params/curvefile.h"
#include "params/paramfile.h"
#include "platform/msgbox.h"
#include "wells/wells.h"

namespace {

int SilentBox(WindowHandle, const char*, const char*, int) { return IdOk; }

// One in-memory file per process, rewritten for every input; the readers
// open it by name as they open any file.
const char* InputPath(const uint8_t* data, size_t size) {
  // The descriptor stays open for the life of the process, because the path under /proc/self/fd
  // names it and opens the same memory again.
  static int fd = -1;
  static char path[64];
  if (fd < 0) {
    fd = memfd_create("tarnek-fuzz", 0);
    if (fd < 0) std::abort();
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // Installed before any reader runs, so a refusal is answered with IdOk and does not wait for a
    // user.
    SetMessageBoxHandler(SilentBox);
  }
  // Without emptying the file first, a 10-byte input after a 50-byte one would keep 40 old bytes
  // at its end.
  if (ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    // pwrite may store less than asked, so the loop goes on from the bytes already done.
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
  // Starting from the defaults keeps one input's values from reaching the next, so a crash can be
  // repeated from its input alone.
  SetModelDefaults();
  gEditParams = EditableFromModel();
  int loaded = ReadParameterFile(path);
  const int16_t* w = gParams.wellpositions;
  // These checks also hold after a failed load, which may not leave wells out of order or off the
  // grid.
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
    // With nx 50 the last node is 49; with nx 0 or less the wells must all stand at 0.
    int last = gParams.nx > 0 ? gParams.nx - 1 : 0;
    for (int k = 0; k < 3; ++k) Require(w[k] >= 0 && w[k] <= last);
  }
  return 0;
}

int FuzzWellFile(const uint8_t* data, size_t size) {
  const char* path = InputPath(data, size);
  // The model is prepared once and kept for later inputs, since only the imported wells change
  // between them.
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
  // The volatile store stops the compiler from dropping the reads above, which a sanitizer must
  // see to catch a bad index.
  gSink = sum;  // keeps the reads
  return 0;
}

int FuzzCurveFile(const uint8_t* data, size_t size) {
  const char* path = InputPath(data, size);
  for (CurveKind kind : {SeaLevelCurve, SupplyCurve}) {
    ForcingCurve curve;
    // A marker that shows whether a refused file altered the caller's curve.
    curve.path = "untouched";
    if (!ReadCurveFile(path, kind, &curve)) {
      Require(curve.time.empty() && curve.path == "untouched");
      continue;
    }
    const size_t n = curve.time.size();
    Require(n >= 2 && curve.value.size() == n);
    double low = curve.value[0], high = curve.value[0];
    for (size_t i = 0; i < n; ++i) {
      Require(std::isfinite(curve.time[i]) && std::isfinite(curve.value[i]));
      if (i > 0) Require(curve.time[i] > curve.time[i - 1]);
      if (kind == SupplyCurve) Require(curve.value[i] >= 0);
      low = std::min(low, curve.value[i]);
      high = std::max(high, curve.value[i]);
    }
    // Interpolated values lie between the curve's extremes, and at each point
    // the curve gives that point's value.
    const double span = curve.time[n - 1] - curve.time[0];
    // For times 0 to 800 this asks at -100, 0, 100 and so on up to 900, so one step beyond each
    // end is tested too.
    for (int k = -1; k <= 9; ++k) {
      const double t = curve.time[0] + span * (k / 8.0);
      const double v = CurveValueAt(curve, t);
      Require(v >= low && v <= high);
    }
    for (size_t i = 0; i < n; ++i) Require(CurveValueAt(curve, curve.time[i]) == curve.value[i]);
    Require(CurveLowestBetween(curve, curve.time[0], curve.time[n - 1]) == low);
  }
  return 0;
}
