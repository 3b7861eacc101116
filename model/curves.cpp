/*
 * Answers what sea level and sediment supply are at a model time, from a loaded curve when it has
 * at least two points and otherwise from a sine built on gParams. SeaLevelAt and SupplyAt make
 * that choice afresh on each call, so replacing a global curve takes effect at the next one. A
 * curve holds its end values outside its points, so CheckCurveCoverage has to come before a run to
 * refuse a curve that is too short.
 */
#include "model/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/parameters.h"
#include "platform/msgbox.h"
#include "platform/window.h"

ForcingCurve gSeaLevelCurve;
ForcingCurve gSupplyCurve;

namespace {

constexpr double kTwoPi = 6.28318530718;  // 2 pi of both sines (12 digits)
constexpr double kPi = 3.14159265359;     // pi of both sines

// Both ends are read unguarded, so the curve must have points; CheckCurveCoverage tests
// CurveInForce first.
int CoversRun(const ForcingCurve& curve) {
  return curve.time.front() <= 0.0 && curve.time.back() >= static_cast<double>(gParams.end_of_tms);
}

int RefuseCoverage(const ForcingCurve& curve, const char* what) {
  char range[160];
  std::snprintf(range, sizeof range, "\nThe curve runs from %.10g to %.10g; the run from 0 to %d.\n",
                curve.time.front(), curve.time.back(), static_cast<int>(gParams.end_of_tms));
  std::string text = "The ";
  text += what;
  text += " curve does not cover the whole run:\n";
  text += curve.path;
  text += range;
  text += "Nothing is extrapolated: extend the curve or shorten the run.";
  ShowMessageBox(gMainWindow, text.c_str(), "Error", MbOk | MbIconExclamation);
  return 0;
}

}  // namespace

int CurveInForce(const ForcingCurve& curve) { return curve.time.size() >= 2 ? 1 : 0; }

double CurveValueAt(const ForcingCurve& curve, double t) {
  const std::vector<double>& x = curve.time;
  const std::vector<double>& y = curve.value;
  if (x.empty()) return 0.0;
  // Written as a negation so that a NaN time also ends here, with the first value, and never
  // reaches the search.
  if (!(t > x.front())) return y.front();
  if (!(t < x.back())) return y.back();
  // The first point after t; t lies in [x[i - 1], x[i]).
  const size_t i = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), t) - x.begin());
  // The two returns above leave t strictly inside the curve, so i is at least 1 and below the
  // size.
  const double t0 = x[i - 1], t1 = x[i];
  if (t == t0) return y[i - 1];
  // v = y0 + (y1 - y0) (t - t0) / (t1 - t0), held between y0 and y1 where
  // rounding or a difference beyond the double range would leave them.
  double fraction = (t - t0) / (t1 - t0);
  // The negated test also catches NaN, which arises when both time differences overflow to
  // infinity.
  if (!(fraction >= 0)) fraction = 0;
  if (fraction > 1) fraction = 1;
  // Between (0, 10) and (100, 30), t = 25 gives fraction 0.25 and v = 15.
  double v = y[i - 1] + (y[i] - y[i - 1]) * fraction;
  const double low = std::min(y[i - 1], y[i]), high = std::max(y[i - 1], y[i]);
  if (!(v >= low)) v = low;
  if (v > high) v = high;
  return v;
}

double CurveLowestBetween(const ForcingCurve& curve, double t0, double t1) {
  double lowest = std::min(CurveValueAt(curve, t0), CurveValueAt(curve, t1));
  // Straight segments have their extremes at their ends, so the points inside the interval and its
  // two interpolated ends suffice.
  for (size_t i = 0; i < curve.time.size(); ++i)
    if (curve.time[i] > t0 && curve.time[i] < t1) lowest = std::min(lowest, curve.value[i]);
  return lowest;
}

double SineAt(double t, double amplitude, double wavelength, double phase) {
  // Phase counts in half turns: 0.5 starts the sine at its crest.
  return amplitude * std::sin(kTwoPi * t / wavelength + kPi * phase);
}

double SeaLevelSine(double t) {
  const ModelParameters& p = gParams;
  return SineAt(t, p.amplitude_sl, p.wavelength_sl, p.phase_sl) + mean_sl;
}

double SupplySine(double t) {
  const ModelParameters& p = gParams;
  return SineAt(t, p.amplitude_ss, p.wavelength_ss, p.phase_ss) + p.minimum_ss;
}

double SeaLevelAt(double t) {
  if (CurveInForce(gSeaLevelCurve)) return CurveValueAt(gSeaLevelCurve, t);
  return SeaLevelSine(t);
}

double SupplyAt(double t) {
  if (CurveInForce(gSupplyCurve)) return CurveValueAt(gSupplyCurve, t);
  return SupplySine(t);
}

double LowestSeaLevelOfRun() {
  // The full trough counts, even when the run ends before the sine reaches it.
  if (!CurveInForce(gSeaLevelCurve)) return mean_sl - gParams.amplitude_sl;
  return CurveLowestBetween(gSeaLevelCurve, 0.0, static_cast<double>(gParams.end_of_tms));
}

int CheckCurveCoverage() {
  // The first refusal returns, so at most one box appears.
  if (CurveInForce(gSeaLevelCurve) && !CoversRun(gSeaLevelCurve))
    return RefuseCoverage(gSeaLevelCurve, "sea-level");
  if (CurveInForce(gSupplyCurve) && !CoversRun(gSupplyCurve))
    return RefuseCoverage(gSupplyCurve, "sediment-supply");
  return 1;
}
