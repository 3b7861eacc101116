#include "model/parameters.h"
#include "model/power.h"
#include "model/curves.h"

#include <cmath>
#include <cstdio>

#include "platform/msgbox.h"

ModelParameters gParams{};

double wavebase = 20.0;
double mean_sl = 0.0;
double base_thickness = 100.0;

int16_t nGrSz = 5;
double gGrSz[kMaxGrainClasses] = {};
double transportLength[kMaxGrainClasses] = {};

namespace {

constexpr int32_t kMaxTimeLines = 32767;  // time-line indices are 16-bit signed
constexpr int32_t kMaxNx = 32766;         // node indices are 16-bit signed; nx + 1 must fit
constexpr int32_t kMinNx = 2;             // shoreline and wave base need nodes 1 .. nx - 1

int RefuseParameters(const char* reason) {
  char text[256];
  std::snprintf(text, sizeof text, "Cannot run the model:\n%s", reason);
  ShowMessageBox(gMainWindow, text, "Error", MbOk | MbIconExclamation);
  return 0;
}

// The initial slope falls from h0 by dy per node; every node must get a
// finite elevation, or the whole run computes with inf and nan.
int InitialSlopeIsFinite() {
  const ModelParameters& p = gParams;
  return std::isfinite(p.h0) && std::isfinite(p.dy) && std::isfinite(p.h0 - p.nx * p.dy);
}

// The sea-level sine of the time step at the first and the last time of the
// run. Its argument grows linearly with time, so it is finite throughout
// when it is finite at both ends (a period of 0 gives nan already at t = 0).
int SeaLevelIsFinite() {
  const double ends[] = {0.0, static_cast<double>(gParams.end_of_tms)};
  for (double t : ends)
    if (!std::isfinite(SeaLevelSine(t))) return 0;
  return 1;
}

}  // namespace

EditableParameters EditableFromModel() {
  EditableParameters edit{};
  ForEachEditableField([&edit](const char*, auto field, auto model) { edit.*field = gParams.*model; });
  return edit;
}

void ApplyEditable(const EditableParameters& edit) {
  ForEachEditableField([&edit](const char*, auto field, auto model) { gParams.*model = edit.*field; });
}

void SetModelDefaults() {
  ModelParameters& p = gParams;
  p.nx = 100;
  p.dx = 50;
  p.dy = 0.5;
  p.h0 = 20.0;
  base_thickness = 100.0;
  p.end_of_tms = 2000000;
  p.dt = 5000;
  p.nframes = static_cast<int16_t>(p.end_of_tms / p.dt + 1);

  // Classes evenly spaced on the phi scale from 0.5 to 5.0 phi, coarsest first.
  nGrSz = 5;
  double x = 0.5;
  for (int i = 0; i < nGrSz; ++i) {
    gGrSz[i] = 1000.0 * Power(2.0, -x);
    x += 4.5 / (nGrSz - 1);
  }

  mean_sl = 0.0;
  p.wavelength_sl = 500000;
  p.phase_sl = 0;
  p.amplitude_sl = 5;
  p.wavelength_ss = 1000000;
  p.phase_ss = 0;
  p.amplitude_ss = 0;
  p.minimum_ss = 0.02;

  p.wellpositions[0] = 50;
  p.wellpositions[1] = 56;
  p.wellpositions[2] = 63;
  p.timelineInterval = 10;

  p.fault_movement = 0;
  p.fault_position = 100;
  p.fault_type = 1;

  // Both forcings are their sines.
  gSeaLevelCurve = ForcingCurve{};
  gSupplyCurve = ForcingCurve{};
}

void SetStartupModelDefaults() {
  wavebase = 20.0;
  SetModelDefaults();
}

// Transport length L (m) of a class of diameter D (micrometres) for a 50 m
// node spacing, with r = 125 um / D:
//   D > 125:  L = 590 r^2.5 + 110      D <= 125:  L = 200 r^0.6 + 500
// For another spacing dx the fraction of the flux that survives a distance
// is kept: L' = dx / (1 - (1 - 50 / L)^(0.02 dx)).
void ComputeTransportLengths() {
  const int32_t dx = gParams.dx;
  for (int c = 0; c < nGrSz; ++c) {
    const double d = gGrSz[c];
    const double r = 0.125 / (0.001 * d);
    double length;
    if (d > 125)
      length = 590 * Power(r, 2.5) + 110;
    else
      length = 200 * Power(r, 0.6) + 500;
    if (dx != 50) length = dx / (1 - Power(1 - 50 / length, 0.02 * dx));
    transportLength[c] = length;
  }
}

int CheckModelParameters() {
  const ModelParameters& p = gParams;
  if (p.dt <= 0) return RefuseParameters("the time step dt must be positive.");
  if (p.end_of_tms < 0) return RefuseParameters("the end time of the run must not be negative.");
  if (p.end_of_tms / p.dt + 1 > kMaxTimeLines)
    return RefuseParameters(
        "the run would have more than 32767 time lines\n(end time / dt + 1); increase dt.");
  if (p.nx < kMinNx || p.nx > kMaxNx)
    return RefuseParameters("the last node nx must lie between 2 and 32766.");
  if (p.dx <= 0) return RefuseParameters("the node spacing dx must be positive.");
  if (!(p.dy > 0)) return RefuseParameters("the slope dy of the initial topography must be positive.");
  if (!InitialSlopeIsFinite())
    return RefuseParameters("the initial height h0 and the slope dy must be ordinary numbers\n"
                            "(not nan or inf, and h0 - nx * dy within range).");
  // A curve in force takes the place of its sine, whose values then do not matter.
  if (!CurveInForce(gSeaLevelCurve) && !SeaLevelIsFinite())
    return RefuseParameters("the sea-level oscillation gives no number:\nits period must not be 0 "
                            "and its phase and amplitude must be ordinary numbers.");
  const double supply[] = {p.wavelength_ss, p.phase_ss, p.amplitude_ss, p.minimum_ss};
  for (double value : supply)
    if (!CurveInForce(gSupplyCurve) && !std::isfinite(value))
      return RefuseParameters("the sediment-supply values must be ordinary numbers (not nan or inf).");
  return 1;
}
