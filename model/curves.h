// Forcing curves: sea level and sediment supply over model time, read from
// files (params/curvefile.h), in place of the two sines. A curve with no
// points is no curve: the sine is in force. Between points the value is
// interpolated linearly; at a point it is that point's value exactly.
#pragma once
#include <string>
#include <vector>

enum CurveKind { SeaLevelCurve = 0, SupplyCurve = 1 };

struct ForcingCurve {
  std::vector<double> time;   // model time units, strictly increasing, at least 2 points
  std::vector<double> value;  // m of sea level, or m^2 per time unit of total supply
  std::string path;           // the file the curve was read from, as an absolute path
};

// The curves in force. Written by the parameter dialog's OK, parameter-file
// loads applied by it, and the batch tool; read by the time step, the run
// checks and the Wheeler diagram. Never changed while a run is active.
extern ForcingCurve gSeaLevelCurve;
extern ForcingCurve gSupplyCurve;

// 1 when curve holds points (the file is in force), 0 for the sine.
int CurveInForce(const ForcingCurve& curve);
// Linear interpolation at t; outside the curve the nearest end value.
double CurveValueAt(const ForcingCurve& curve, double t);
// Lowest value of the curve between t0 and t1 (interpolated ends included).
double CurveLowestBetween(const ForcingCurve& curve, double t0, double t1);

// amplitude * sin(2 pi t / wavelength + pi phase) with the 12-digit 2 pi and
// pi of the time step: the oscillation of both sines.
double SineAt(double t, double amplitude, double wavelength, double phase);
// The sea-level sine (m) at model time t:
// amplitude_sl * sin(2 pi t / wavelength_sl + pi phase_sl) + mean_sl.
double SeaLevelSine(double t);
// The supply sine (m^2 per time unit) at t:
// amplitude_ss * sin(2 pi t / wavelength_ss + pi phase_ss) + minimum_ss.
double SupplySine(double t);

// Sea level (m) at model time t: the curve in force, else SeaLevelSine.
double SeaLevelAt(double t);
// Total external supply (m^2 per time unit) at t: the curve in force, else
// SupplySine.
double SupplyAt(double t);
// The lowest sea level of the run (0 .. end_of_tms): mean_sl - amplitude_sl
// for the sine, else the curve's lowest value over the run.
double LowestSeaLevelOfRun();

// Before a run: every curve in force covers 0 .. end_of_tms. Else an
// "Error" box naming the file, the curve's time range and the run's, and 0.
int CheckCurveCoverage();
