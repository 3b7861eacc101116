// The NetCDF-4 file of the finished section, following the CF conventions:
// dimensions time_line, layer, node, grain_class and step; coordinates for
// each; one variable per quantity with units and long_name; the run's
// parameters as global attributes. The netCDF library defines the file and
// writes the small variables; the large ones go in chunk by chunk
// (chunkwriter.h), deflated and shuffled.
#include <netcdf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/atomicsave.h"
#include "model/curves.h"
#include "model/parameters.h"
#include "model/state.h"
#include "model/steprecord.h"
#include "properties/properties.h"
#include "sectiondata/chunkwriter.h"
#include "sectiondata/report.h"
#include "sectiondata/sectiondata.h"

namespace {

// Defines the section's NetCDF-4 file and fills it from the model's global state.
// WriteSectionNetcdf starts an atomic save and hands WriteBulkVariables a callback; the callback
// creates the file, runs DefineFile, ends define mode, runs WriteSmallVariables and closes the
// file. DefineFile puts variable ids in a SmallVariables that WriteSmallVariables then uses, while
// the large variables are matched through the names in kBulk. One NcFile goes through the helpers
// and keeps the first error, which decides between commit and abort. The sizes are worked out from
// gParams in several places, so nframes and nx must stay unchanged during an export.
constexpr const char* kWhat = "NetCDF file";
constexpr int16_t kNodeFill = -32767;  // netCDF's default short fill

// The file being defined; the first failing call's status is kept and every
// later call is skipped.
struct NcFile {
  int id = -1;
  int status = NC_NOERR;
  int dimTimeLine = -1, dimLayer = -1, dimNode = -1, dimClass = -1, dimStep = -1;

  int Ok() const { return status == NC_NOERR; }
  // Keeps only the first failure, so the reported status is the cause and not one of its
  // consequences. The argument has already been evaluated when this runs: a library call is
  // skipped only where the caller tests Ok() first.
  void Check(int result) {
    if (status == NC_NOERR) status = result;
  }
};

// The length passed is strlen, so the terminating zero is not stored. With var set to NC_GLOBAL
// the attribute belongs to the file instead of a variable; the same holds for Double and Int.
void Text(NcFile& nc, int var, const char* name, const char* value) {
  if (nc.Ok()) nc.Check(nc_put_att_text(nc.id, var, name, std::strlen(value), value));
}
void Double(NcFile& nc, int var, const char* name, double value) {
  if (nc.Ok()) nc.Check(nc_put_att_double(nc.id, var, name, NC_DOUBLE, 1, &value));
}
void Int(NcFile& nc, int var, const char* name, int value) {
  if (nc.Ok()) nc.Check(nc_put_att_int(nc.id, var, name, NC_INT, 1, &value));
}

struct VarSpec {
  const char* name;
  nc_type type;
  // Dimension ids, slowest varying first: {L, N} stores all nodes of one layer next to each other.
  // The data handed over later must have this order.
  std::vector<int> dims;
  const char* units;        // nullptr: none (indices, codes)
  const char* longName;
  const char* standardName; // nullptr where the CF table has none that fits
  int fill;                 // 1: _FillValue marks absent values; 0: every value is real
};

// Defines a variable with its attributes. Large ones (bulk) are chunked and
// deflated with shuffle; the fill value is written as an attribute where
// values can be absent, else the variable has no fill at all.
int DefineVariable(NcFile& nc, const VarSpec& spec, const size_t* chunks) {
  int var = -1;
  if (!nc.Ok()) return var;
  nc.Check(nc_def_var(nc.id, spec.name, spec.type, static_cast<int>(spec.dims.size()), spec.dims.data(), &var));
  if (!nc.Ok()) return var;
  if (chunks) {
    nc.Check(nc_def_var_chunking(nc.id, var, NC_CHUNKED, chunks));
    // The three ones are shuffle on, deflate on and deflate level 1. A direct chunk write bypasses
    // HDF5's filters, so the chunks that WriteBulkVariables stores must already be in exactly this
    // form; a change here needs the same change there.
    nc.Check(nc_def_var_deflate(nc.id, var, 1, 1, 1));
  }
  // The library reads the fill through an untyped pointer as the variable's own type. The else
  // branch passes an int16_t, so fill = 1 fits NC_DOUBLE and NC_SHORT variables; another type
  // needs its own branch.
  if (spec.fill) {
    if (spec.type == NC_DOUBLE) {
      const double fill = kSectionFill;
      nc.Check(nc_def_var_fill(nc.id, var, 0, &fill));
    } else {
      const int16_t fill = kNodeFill;
      nc.Check(nc_def_var_fill(nc.id, var, 0, &fill));
    }
  } else {
    // Turns no-fill mode on. Elements that are not written then have no defined value, so a
    // variable with fill = 0 has to be written in full.
    nc.Check(nc_def_var_fill(nc.id, var, 1, nullptr));
  }
  if (spec.units) Text(nc, var, "units", spec.units);
  Text(nc, var, "long_name", spec.longName);
  if (spec.standardName) Text(nc, var, "standard_name", spec.standardName);
  return var;
}

// Holds integers and reals alike as double so that one list serves both; an int survives the trip
// through double unchanged.
struct Parameter {
  const char* name;
  double value;
  const char* units;
  int integer;  // 1: written as an int
};

// Every model parameter and fixed model value, with its unit.
std::vector<Parameter> ModelParameterList() {
  const ModelParameters& p = gParams;
  return {
      {"nx", static_cast<double>(p.nx), "nodes (index of the last node)", 1},
      {"dx", static_cast<double>(p.dx), "m", 1},
      {"end_of_tms", static_cast<double>(p.end_of_tms), "year", 1},
      {"dt", static_cast<double>(p.dt), "year", 1},
      {"dy", p.dy, "m per node", 0},
      {"h0", p.h0, "m", 0},
      {"wavelength_sl", p.wavelength_sl, "year", 0},
      {"phase_sl", p.phase_sl, "multiples of pi", 0},
      {"amplitude_sl", p.amplitude_sl, "m", 0},
      {"wavelength_ss", p.wavelength_ss, "year", 0},
      {"phase_ss", p.phase_ss, "multiples of pi", 0},
      {"amplitude_ss", p.amplitude_ss, "m2 year-1", 0},
      {"minimum_ss", p.minimum_ss, "m2 year-1", 0},
      {"timelineInterval", static_cast<double>(p.timelineInterval), "time lines", 1},
      {"fault_position", static_cast<double>(p.fault_position), "node", 1},
      {"fault_type", static_cast<double>(p.fault_type), "1 (-1 landward block moves, +1 seaward block moves)", 1},
      {"fault_movement", p.fault_movement, "m per time step", 0},
      {"nframes", static_cast<double>(p.nframes), "time lines", 1},
      {"wavebase", wavebase, "m below sea level", 0},
      {"mean_sl", mean_sl, "m", 0},
      {"base_thickness", base_thickness, "m", 0},
      {"nGrSz", static_cast<double>(nGrSz), "grain-size classes", 1},
  };
}

// Called from DefineFile, thus before nc_enddef. All calls go through Text, Double, Int or an Ok()
// test, so after an earlier failure nothing is written here.
void WriteGlobalAttributes(NcFile& nc) {
  Text(nc, NC_GLOBAL, "Conventions", "CF-1.8");
  Text(nc, NC_GLOBAL, "title", "Stratigraphic cross-section of a wave-dominated barrier coast");
  char source[64];
  std::snprintf(source, sizeof source, "Tarnek %4.2f (%s)", kProgramVersion, kProgramDate);
  Text(nc, NC_GLOBAL, "source", source);
  Text(nc, NC_GLOBAL, "program", "Tarnek");
  char version[16];
  std::snprintf(version, sizeof version, "%4.2f", kProgramVersion);
  Text(nc, NC_GLOBAL, "program_version", version);
  char created[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Broken down in UTC because the format below ends in Z; local time would make the stamp wrong.
  gmtime_r(&now, &utc);
  std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", &utc);
  Text(nc, NC_GLOBAL, "date_created", created);
  // The temporary string lives until the end of the full statement, so its c_str() is still valid
  // while Text copies it into the file.
  Text(nc, NC_GLOBAL, "history", (std::string(created) + " written by " + source).c_str());
  Text(nc, NC_GLOBAL, "comment",
       "Model time is counted in years from the start of the run; elevations are metres above the "
       "model's mean sea level. Layer j lies between time lines j-1 and j; the base layer under time "
       "line 0 is in the base_layer_ variables.");
  // Each parameter gives two attributes: nx, for example, becomes an int attribute "nx" and a text
  // attribute "nx_units".
  for (const Parameter& p : ModelParameterList()) {
    if (p.integer)
      Int(nc, NC_GLOBAL, p.name, static_cast<int>(p.value));
    else
      Double(nc, NC_GLOBAL, p.name, p.value);
    Text(nc, NC_GLOBAL, (std::string(p.name) + "_units").c_str(), p.units);
  }
  // The forcing in force: the sine (its parameters above) or a curve file.
  Text(nc, NC_GLOBAL, "sea_level_forcing", CurveInForce(gSeaLevelCurve) ? "curve file" : "sine");
  if (CurveInForce(gSeaLevelCurve)) Text(nc, NC_GLOBAL, "sea_level_curve", gSeaLevelCurve.path.c_str());
  Text(nc, NC_GLOBAL, "supply_forcing", CurveInForce(gSupplyCurve) ? "curve file" : "sine");
  if (CurveInForce(gSupplyCurve)) Text(nc, NC_GLOBAL, "supply_curve", gSupplyCurve.path.c_str());
  int wells[3];
  double wellX[3];
  for (int w = 0; w < 3; ++w) {
    wells[w] = gParams.wellpositions[w];
    // Position in metres from node 0: a well at node 40 with dx = 50 lies at 2000 m. The cast
    // makes the product a double before it can overflow an int.
    wellX[w] = static_cast<double>(wells[w]) * gParams.dx;
  }
  if (nc.Ok()) nc.Check(nc_put_att_int(nc.id, NC_GLOBAL, "well_positions", NC_INT, 3, wells));
  Text(nc, NC_GLOBAL, "well_positions_units", "node");
  if (nc.Ok()) nc.Check(nc_put_att_double(nc.id, NC_GLOBAL, "well_x", NC_DOUBLE, 3, wellX));
  Text(nc, NC_GLOBAL, "well_x_units", "m");
  // A forcing read from a curve file names it; sea_level and supply hold its
  // values at every step (the sine parameters above then were not used).
  if (CurveInForce(gSeaLevelCurve)) Text(nc, NC_GLOBAL, "sea_level_curve_file", gSeaLevelCurve.path.c_str());
  if (CurveInForce(gSupplyCurve)) Text(nc, NC_GLOBAL, "supply_curve_file", gSupplyCurve.path.c_str());
}

// Integer index coordinates first .. first + count - 1.
void PutIndices(NcFile& nc, int var, int first, int count) {
  std::vector<int> v(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = first + i;
  if (nc.Ok()) nc.Check(nc_put_var_int(nc.id, var, v.data()));
}

// No length is passed to the library: it reads as many values as the variable's dimensions call
// for. The vector must therefore have exactly that size, or the read runs past its end.
void PutDoubles(NcFile& nc, int var, const std::vector<double>& v) {
  if (nc.Ok()) nc.Check(nc_put_var_double(nc.id, var, v.data()));
}

// Variable ids, set by DefineFile and used by WriteSmallVariables. They mean something only while
// the NcFile's status is still good. The large variables are absent because the chunk writer gets
// them by name.
struct SmallVariables {
  int timeLine, layer, node, grainClass, step;
  int x, time, layerTime, stepTime, grainDiameter;
  int seaLevel, supply, shoreNode, wavebaseNode;
  int baseThickness, baseFacies, baseMedian, baseSorting, basePorosity, basePermeability, baseClasses;
};

// Each name must equal the one given to DefineVariable in DefineFile, and each variable here must
// be defined there with chunk sizes. A new large variable needs both entries.
const BulkVariable kBulk[] = {
    {"elevation", BulkKind::Elevation},
    {"thickness", BulkKind::Thickness},
    {"facies", BulkKind::Facies},
    {"median_grain_size", BulkKind::Median},
    {"sorting", BulkKind::Sorting},
    {"porosity", BulkKind::Porosity},
    {"permeability", BulkKind::Permeability},
    {"class_thickness", BulkKind::ClassThickness},
    {"erosion_thickness", BulkKind::Erosion},
};

// Dimensions come first because the variables refer to their ids, and the whole function has to
// run in define mode.
void DefineFile(NcFile& nc, SmallVariables& s) {
  const int frames = gParams.nframes, layers = frames - 1, nodes = gParams.nx + 1;
  nc.Check(nc_def_dim(nc.id, "time_line", static_cast<size_t>(frames), &nc.dimTimeLine));
  // There is one layer fewer than time lines. A length of 0 is NC_UNLIMITED to netCDF, so nframes
  // must be at least 2 for this to be a fixed dimension; SectionDataAvailable turns away smaller
  // runs.
  nc.Check(nc_def_dim(nc.id, "layer", static_cast<size_t>(layers), &nc.dimLayer));
  nc.Check(nc_def_dim(nc.id, "node", static_cast<size_t>(nodes), &nc.dimNode));
  nc.Check(nc_def_dim(nc.id, "grain_class", static_cast<size_t>(nGrSz), &nc.dimClass));
  nc.Check(nc_def_dim(nc.id, "step", static_cast<size_t>(layers), &nc.dimStep));
  const int T = nc.dimTimeLine, L = nc.dimLayer, N = nc.dimNode, C = nc.dimClass, S = nc.dimStep;

  s.timeLine = DefineVariable(nc, {"time_line", NC_INT, {T}, nullptr, "time line", nullptr, 0}, nullptr);
  Text(nc, s.timeLine, "comment", "time line 0 is the initial topography; time line j the surface after step j");
  s.layer = DefineVariable(nc, {"layer", NC_INT, {L}, nullptr, "layer", nullptr, 0}, nullptr);
  Text(nc, s.layer, "comment", "layer j is the deposit of step j and lies between time lines j-1 and j");
  s.node = DefineVariable(nc, {"node", NC_INT, {N}, nullptr, "node", nullptr, 0}, nullptr);
  Text(nc, s.node, "comment", "grid node index, 0 at the landward end");
  s.grainClass = DefineVariable(nc, {"grain_class", NC_INT, {C}, nullptr, "grain-size class", nullptr, 0}, nullptr);
  Text(nc, s.grainClass, "comment", "class index, coarsest first");
  s.step = DefineVariable(nc, {"step", NC_INT, {S}, nullptr, "time step", nullptr, 0}, nullptr);
  Text(nc, s.step, "comment", "step j builds time line j");
  s.x = DefineVariable(nc, {"x", NC_DOUBLE, {N}, "m", "distance from the landward end of the section", nullptr, 0}, nullptr);
  Text(nc, s.x, "axis", "X");
  s.time = DefineVariable(nc, {"time", NC_DOUBLE, {T}, "year", "model time of the time line", nullptr, 0}, nullptr);
  s.layerTime = DefineVariable(nc, {"layer_time", NC_DOUBLE, {L}, "year", "model time at the end of the step that deposited the layer", nullptr, 0}, nullptr);
  s.stepTime = DefineVariable(nc, {"step_time", NC_DOUBLE, {S}, "year", "model time of the step's sea level and supply", nullptr, 0}, nullptr);
  s.grainDiameter = DefineVariable(nc, {"grain_diameter", NC_DOUBLE, {C}, "um", "grain diameter of the class", nullptr, 0}, nullptr);

  // One shape serves all large variables. It comes from the number of layers, although elevation
  // has one row more: with 512-row chunks, 512 layers would fill one row of chunks and the 513
  // time lines would need a second one, mostly unused. WriteSectionNetcdf must pass the same shape
  // to the chunk writer.
  const ChunkShape shape = SectionChunkShape(layers, nodes);
  const size_t rowChunks[2] = {static_cast<size_t>(shape.rows), static_cast<size_t>(shape.nodes)};
  // The class dimension is not split: a chunk holds all nGrSz values of each of its cells.
  const size_t classChunks[3] = {rowChunks[0], rowChunks[1], static_cast<size_t>(nGrSz)};
  const char* cellCoordinates = "x layer_time";
  int v = DefineVariable(nc, {"elevation", NC_DOUBLE, {T, N}, "m", "elevation of the time line", "height_above_mean_sea_level", 0}, rowChunks);
  Text(nc, v, "coordinates", "x time");
  v = DefineVariable(nc, {"thickness", NC_DOUBLE, {L, N}, "m", "thickness of the layer that is still present", nullptr, 0}, rowChunks);
  Text(nc, v, "coordinates", cellCoordinates);
  v = DefineVariable(nc, {"facies", NC_BYTE, {L, N}, nullptr, "facies of the layer", nullptr, 0}, rowChunks);
  // Paired by position with the words of flag_meanings: the seventh value, 20, goes with the
  // seventh word, eroded. A new code needs a value, a word at the same place and a larger count in
  // both nc_put_att_schar calls, and the base layer's flag_meanings text must follow.
  const signed char flags[] = {0, 1, 2, 3, 4, 5, 20};
  if (nc.Ok()) nc.Check(nc_put_att_schar(nc.id, v, "flag_values", NC_BYTE, 7, flags));
  Text(nc, v, "flag_meanings", "no_deposition lagoon barrier upper_shoreface lower_shoreface shelf eroded");
  Text(nc, v, "coordinates", cellCoordinates);
  const char* emptyNote = "absent (_FillValue) where the cell is empty: its class thicknesses sum to at most 1e-5 m";
  v = DefineVariable(nc, {"median_grain_size", NC_DOUBLE, {L, N}, "um", "median grain size", nullptr, 1}, rowChunks);
  Text(nc, v, "comment", emptyNote);
  Text(nc, v, "coordinates", cellCoordinates);
  v = DefineVariable(nc, {"sorting", NC_DOUBLE, {L, N}, "1", "sorting (phi)", nullptr, 1}, rowChunks);
  Text(nc, v, "comment", (std::string("standard deviation of the grain-size distribution in phi units; ") + emptyNote).c_str());
  Text(nc, v, "coordinates", cellCoordinates);
  v = DefineVariable(nc, {"porosity", NC_DOUBLE, {L, N}, "1", "porosity", nullptr, 1}, rowChunks);
  Text(nc, v, "comment", (std::string("fraction of bulk volume; ") + emptyNote).c_str());
  Text(nc, v, "coordinates", cellCoordinates);
  v = DefineVariable(nc, {"permeability", NC_DOUBLE, {L, N}, "millidarcy", "permeability", nullptr, 1}, rowChunks);
  Text(nc, v, "comment", emptyNote);
  Text(nc, v, "coordinates", cellCoordinates);
  v = DefineVariable(nc, {"class_thickness", NC_DOUBLE, {L, N, C}, "m", "thickness of the grain-size class in the layer", nullptr, 0}, classChunks);
  Text(nc, v, "coordinates", "x layer_time grain_diameter");
  // Has a fill value although it is not a property of a cell: its rows are steps, and a stopped
  // run leaves the last ones without data.
  v = DefineVariable(nc, {"erosion_thickness", NC_DOUBLE, {S, N}, "m", "thickness eroded by the waves in the step", nullptr, 1}, rowChunks);
  Text(nc, v, "comment", "absent (_FillValue) for steps a stopped run did not reach");
  Text(nc, v, "coordinates", "x step_time");

  // The four step series can have absent values for the same reason; WriteSmallVariables leaves
  // the fill value in the steps that were not recorded.
  s.seaLevel = DefineVariable(nc, {"sea_level", NC_DOUBLE, {S}, "m", "sea level of the step", "sea_surface_height_above_mean_sea_level", 1}, nullptr);
  s.supply = DefineVariable(nc, {"supply", NC_DOUBLE, {S}, "m2 year-1", "sediment supply added in the step (sum over the classes)", nullptr, 1}, nullptr);
  s.shoreNode = DefineVariable(nc, {"shoreline_node", NC_SHORT, {S}, nullptr, "shoreline node of the step", nullptr, 1}, nullptr);
  s.wavebaseNode = DefineVariable(nc, {"wave_base_node", NC_SHORT, {S}, nullptr, "wave-base node of the step", nullptr, 1}, nullptr);
  for (int var : {s.seaLevel, s.supply, s.shoreNode, s.wavebaseNode}) Text(nc, var, "coordinates", "step_time");

  s.baseThickness = DefineVariable(nc, {"base_layer_thickness", NC_DOUBLE, {N}, "m", "thickness of the base layer under time line 0 that is still present", nullptr, 0}, nullptr);
  s.baseFacies = DefineVariable(nc, {"base_layer_facies", NC_BYTE, {N}, nullptr, "facies of the base layer", nullptr, 0}, nullptr);
  if (nc.Ok()) nc.Check(nc_put_att_schar(nc.id, s.baseFacies, "flag_values", NC_BYTE, 7, flags));
  Text(nc, s.baseFacies, "flag_meanings", "no_deposition lagoon barrier upper_shoreface lower_shoreface shelf eroded");
  s.baseMedian = DefineVariable(nc, {"base_layer_median_grain_size", NC_DOUBLE, {N}, "um", "median grain size of the base layer", nullptr, 1}, nullptr);
  s.baseSorting = DefineVariable(nc, {"base_layer_sorting", NC_DOUBLE, {N}, "1", "sorting of the base layer in phi units", nullptr, 1}, nullptr);
  s.basePorosity = DefineVariable(nc, {"base_layer_porosity", NC_DOUBLE, {N}, "1", "porosity of the base layer", nullptr, 1}, nullptr);
  s.basePermeability = DefineVariable(nc, {"base_layer_permeability", NC_DOUBLE, {N}, "millidarcy", "permeability of the base layer", nullptr, 1}, nullptr);
  s.baseClasses = DefineVariable(nc, {"base_layer_class_thickness", NC_DOUBLE, {N, C}, "m", "thickness of the grain-size class in the base layer", nullptr, 0}, nullptr);
  for (int var : {s.baseThickness, s.baseFacies, s.baseMedian, s.baseSorting, s.basePorosity, s.basePermeability, s.baseClasses})
    Text(nc, var, "coordinates", "x");

  WriteGlobalAttributes(nc);
}

// Needs the ids from DefineFile and a file that has left define mode. If something failed before,
// the vectors are still built but every write is skipped.
void WriteSmallVariables(NcFile& nc, const SmallVariables& s) {
  const int frames = gParams.nframes, layers = frames - 1, nodes = gParams.nx + 1;
  // Held as double so that n * dx and f * dt below are computed in floating point and cannot
  // overflow an int on long sections or runs.
  const double dt = gParams.dt, dx = gParams.dx;
  PutIndices(nc, s.timeLine, 0, frames);
  PutIndices(nc, s.layer, 1, layers);
  PutIndices(nc, s.node, 0, nodes);
  PutIndices(nc, s.grainClass, 0, nGrSz);
  PutIndices(nc, s.step, 1, layers);
  std::vector<double> v(static_cast<size_t>(nodes));
  for (int n = 0; n < nodes; ++n) v[static_cast<size_t>(n)] = n * dx;
  PutDoubles(nc, s.x, v);
  v.assign(static_cast<size_t>(frames), 0.0);
  for (int f = 0; f < frames; ++f) v[static_cast<size_t>(f)] = f * dt;
  PutDoubles(nc, s.time, v);
  v.erase(v.begin());
  PutDoubles(nc, s.layerTime, v);
  PutDoubles(nc, s.stepTime, v);
  PutDoubles(nc, s.grainDiameter, std::vector<double>(gGrSz, gGrSz + nGrSz));

  const StepRecord& r = gStepRecord;
  // Everything starts as the fill value, and the second vector is a copy of the first. Steps the
  // loop does not reach therefore read as absent without further work.
  std::vector<double> level(static_cast<size_t>(layers), kSectionFill), supply(level);
  std::vector<int16_t> shore(static_cast<size_t>(layers), kNodeFill), wave(shore);
  // Stops at the shorter of the layer count and the recorded steps. The record is read from index
  // 1 and the file's arrays start at 0, so step 1 goes to element 0. If 3 of 5 steps were
  // recorded, elements 3 and 4 keep the fill value.
  for (int j = 1; j <= layers && j <= r.steps; ++j) {
    const size_t k = static_cast<size_t>(j - 1), ju = static_cast<size_t>(j);
    level[k] = r.seaLevel[ju];
    supply[k] = r.supply[ju];
    shore[k] = r.shoreNode[ju];
    wave[k] = r.wavebaseNode[ju];
  }
  PutDoubles(nc, s.seaLevel, level);
  PutDoubles(nc, s.supply, supply);
  if (nc.Ok()) nc.Check(nc_put_var_short(nc.id, s.shoreNode, shore.data()));
  if (nc.Ok()) nc.Check(nc_put_var_short(nc.id, s.wavebaseNode, wave.data()));

  // The base layer (row 0 of the model arrays).
  std::vector<double> th(static_cast<size_t>(nodes)), md(th), so(th), po(th), pe(th);
  std::vector<double> classes(static_cast<size_t>(nodes) * static_cast<size_t>(nGrSz));
  std::vector<signed char> facies(static_cast<size_t>(nodes));
  for (int n = 0; n < nodes; ++n) {
    const size_t k = static_cast<size_t>(n);
    // Decides only the four derived properties. Thickness, facies and class thicknesses are
    // written for empty cells too, as their variables are defined without a fill value.
    const int empty = CellIsEmpty(0, n);
    th[k] = gErosionThickness[0][n];
    facies[k] = static_cast<signed char>(gFacies[0][n]);
    md[k] = empty ? kSectionFill : gMedian[0][n];
    so[k] = empty ? kSectionFill : gSorting[0][n];
    po[k] = empty ? kSectionFill : gPoro[0][n];
    pe[k] = empty ? kSectionFill : gPerm[0][n];
    // Row-major order for dimensions {N, C}, the class varying fastest: with 5 classes, class 1 of
    // node 2 goes to element 2 * 5 + 1 = 11.
    for (int c = 0; c < nGrSz; ++c) classes[k * static_cast<size_t>(nGrSz) + static_cast<size_t>(c)] = gThGrSz[0][n][c];
  }
  PutDoubles(nc, s.baseThickness, th);
  if (nc.Ok()) nc.Check(nc_put_var_schar(nc.id, s.baseFacies, facies.data()));
  PutDoubles(nc, s.baseMedian, md);
  PutDoubles(nc, s.baseSorting, so);
  PutDoubles(nc, s.basePorosity, po);
  PutDoubles(nc, s.basePermeability, pe);
  PutDoubles(nc, s.baseClasses, classes);
}

// The netCDF library's reason, or the system's where the library only
// says that HDF5 failed.
std::string NcReason(int status, int savedErrno) {
  if ((status == NC_EHDFERR || status == NC_EIO || status == NC_EPERM) && savedErrno)
    return std::strerror(savedErrno);
  return nc_strerror(status);
}

}  // namespace

// Returns 0 when the save cannot begin or the writing fails; otherwise the result of the commit
// decides. Data goes to the atomic save's write path, and the failure report names the path the
// user chose.
int WriteSectionNetcdf(const char* path) {
  AtomicSave save;
  if (!BeginSectionSave(save, kWhat, path)) return 0;
  // The netCDF library defines the file and writes the small variables
  // while the first chunks of the large ones are compressed.
  NcFile nc;
  int savedErrno = 0;
  // Called by WriteBulkVariables while its workers already compress. It has to close the file
  // before returning, since the chunks are then stored in that file through HDF5. It captures by
  // reference, so nc and savedErrno are still readable after the call.
  auto define = [&] {
    SmallVariables small{};
    // Successful calls do not reset errno, so it is cleared first; otherwise a value left from
    // earlier work could be reported as the reason.
    errno = 0;
    nc.Check(nc_create(AtomicSaveWritePath(save), NC_NETCDF4 | NC_CLOBBER, &nc.id));
    if (nc.Ok()) {
      DefineFile(nc, small);
      if (nc.Ok()) nc.Check(nc_enddef(nc.id));
      // Needs no test of its own: if nc_enddef failed, the kept status makes each write inside
      // skip.
      WriteSmallVariables(nc, small);
    }
    // Taken before nc_close, which may change errno.
    savedErrno = errno;
    // Also closes after a failure, so that the handle is not leaked; the id stays -1 if nc_create
    // gave none.
    if (nc.id >= 0) {
      errno = 0;
      const int closed = nc_close(nc.id);
      // Closing can be the first call to fail, because buffered data may reach the disk only then.
      // Its errno replaces the saved one just in that case, so savedErrno always belongs to the
      // status that is kept. The test must come before Check, which would change what Ok()
      // returns.
      if (nc.Ok() && closed != NC_NOERR) savedErrno = errno;
      nc.Check(closed);
    }
    return nc.Ok();
  };
  std::string reason;
  // The rows and nodes passed for the shape must match layers and nodes in DefineFile, or the
  // stored chunks would not fit the datasets.
  if (!WriteBulkVariables(AtomicSaveWritePath(save), kBulk, static_cast<int>(std::size(kBulk)),
                          SectionChunkShape(gParams.nframes - 1, gParams.nx + 1), define, reason)) {
    AbortAtomicSave(save);
    // Two sources of a reason: when define() returned 0 the writer leaves reason empty and the
    // text comes from the netCDF status; when define() succeeded, the writer's own reason stands.
    if (!nc.Ok()) reason = NcReason(nc.status, savedErrno);
    ReportSectionWriteFailure(kWhat, path, reason.c_str());
    return 0;
  }
  return CommitSectionSave(save, kWhat, path);
}
