// Model parameters: the one program-wide parameter record, the fixed model
// values, the grain-size classes and the per-class transport lengths.
#pragma once
#include <cstdint>

constexpr double kProgramVersion = 3.84;       // printed "%4.2f"
constexpr const char* kProgramDate = "31 Jan 2002";
constexpr int kMaxGrainClasses = 16;           // room in the class tables; nGrSz is 5

// The thirteen editable parameters, in the record's order. The parameter
// dialog's working copy gEditParams (params/) is one of these.
struct EditableParameters {
  int32_t nx;            // index of the last grid node; nodes 0 .. nx
  int32_t dx;            // m between neighbouring nodes
  int32_t end_of_tms;    // time units, end time of the run
  int32_t dt;            // time units, length of one time step
  double dy;             // m, seaward fall of the initial topography per node
  double h0;             // m, initial topography at node 0
  double wavelength_sl;  // time units, period of the sea-level sine
  double phase_sl;       // multiples of pi
  double amplitude_sl;   // m
  double wavelength_ss;  // time units, period of the sediment-supply sine
  double phase_ss;       // multiples of pi
  double amplitude_ss;   // m^2 per time unit
  double minimum_ss;     // m^2 per time unit, mean supply
};

struct ModelParameters {
  int32_t nx;
  int32_t dx;
  int32_t end_of_tms;
  int32_t dt;
  double dy;
  double h0;
  double wavelength_sl;
  double phase_sl;
  double amplitude_sl;
  double wavelength_ss;
  double phase_ss;
  double amplitude_ss;
  double minimum_ss;
  int16_t wellpositions[3];  // nodes of the model wells, landward to seaward
  int16_t timelineInterval;  // a time line is drawn every this many time lines
  int16_t fault_position;    // node; read from parameter files, used nowhere else
  int16_t fault_type;        // -1 landward block moves, +1 seaward block moves
  double fault_movement;     // m per time step
  int16_t nframes;           // derived: end_of_tms / dt + 1; by SetModelDefaults and PrepareRun
};

// Written by SetModelDefaults, the parameter dialog's OK (params/), the
// parameter file (live settings) and the display settings dialog.
extern ModelParameters gParams;

extern double wavebase;        // m below sea level; 20, set by SetStartupModelDefaults
extern double mean_sl;         // m; 0
extern double base_thickness;  // m; 100, the base layer under the initial topography

extern int16_t nGrSz;                         // number of grain-size classes, 5
extern double gGrSz[kMaxGrainClasses];        // class diameters, micrometres, coarsest first
extern double transportLength[kMaxGrainClasses];  // m, per class; set at the start of every run

// The editable fields as they stand in both records, in record order:
// f(name, &EditableParameters::field, &ModelParameters::field) for each.
template <typename F>
void ForEachEditableField(F&& f) {
  f("nx", &EditableParameters::nx, &ModelParameters::nx);
  f("dx", &EditableParameters::dx, &ModelParameters::dx);
  f("end_of_tms", &EditableParameters::end_of_tms, &ModelParameters::end_of_tms);
  f("dt", &EditableParameters::dt, &ModelParameters::dt);
  f("dy", &EditableParameters::dy, &ModelParameters::dy);
  f("h0", &EditableParameters::h0, &ModelParameters::h0);
  f("wavelength_sl", &EditableParameters::wavelength_sl, &ModelParameters::wavelength_sl);
  f("phase_sl", &EditableParameters::phase_sl, &ModelParameters::phase_sl);
  f("amplitude_sl", &EditableParameters::amplitude_sl, &ModelParameters::amplitude_sl);
  f("wavelength_ss", &EditableParameters::wavelength_ss, &ModelParameters::wavelength_ss);
  f("phase_ss", &EditableParameters::phase_ss, &ModelParameters::phase_ss);
  f("amplitude_ss", &EditableParameters::amplitude_ss, &ModelParameters::amplitude_ss);
  f("minimum_ss", &EditableParameters::minimum_ss, &ModelParameters::minimum_ss);
}

EditableParameters EditableFromModel();
void ApplyEditable(const EditableParameters& edit);

// Sets every parameter, the grain-size classes, mean_sl and base_thickness.
// The model-dependent view defaults belong to the display and are set by
// SetViewModelDefaults (display/view.h), which every caller runs next.
void SetModelDefaults();
// The model as every start sets it (the program's window creation, the
// batch tool, tests, benchmarks): the wave base of 20 m, then
// SetModelDefaults.
void SetStartupModelDefaults();

// transportLength[c] from gGrSz[c] and dx.
void ComputeTransportLengths();

// Checks the parameters the model cannot run with (dt <= 0, more than 32767
// time lines, nx < 2 or >= 32767, dx <= 0, dy <= 0). Shows the "Error" box
// naming the fault and returns 0; 1 when they can be run.
int CheckModelParameters();
