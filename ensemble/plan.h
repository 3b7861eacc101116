// The ensemble plan: what to vary, how to sample it, and what every member
// writes. Read from a TOML file; member i's values depend only on the plan,
// its seed and i.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/curves.h"
#include "model/parameters.h"

// A parameter the plan may vary: the thirteen editable parameters, the
// three well positions and the sea-level and supply curves.
struct VariedParameterInfo {
  const char* name;   // as in the plan and the members.csv header
  const char* unit;   // for chart axis titles
  int isInteger;      // 1: an integer field (nx, dx, times, wells)
  int isCurve;        // 1: a forcing curve chosen from a list of files
};

enum SamplingKind { SamplingLatinHypercube = 0, SamplingGrid = 1, SamplingTable = 2 };

struct VariedParameter {
  int info;                    // index into VariedParameters()
  double min = 0, max = 0;     // range (when values is empty)
  std::vector<double> values;  // an explicit list, chosen from
  int levels = 0;              // grid: evenly spaced levels of the range
  // A curve parameter: the files as the plan names them and the curves read
  // from them; its values are indices into these lists.
  std::vector<std::string> files;
  std::vector<ForcingCurve> curves;
};

struct MemberOutputs {
  int cells = 0;       // members/NNNNN/cells.csv
  int wells = 0;       // members/NNNNN/wells.twf
  int imex = 0;        // members/NNNNN/imex.dat
  int eclipse = 0;     // members/NNNNN/TARNEK.DATA
  int parameters = 0;  // members/NNNNN/parameters.tpf, to rerun the member with tarnek-batch
  int netcdf = 0;      // members/NNNNN/section.nc (NetCDF-4)
  int vtk = 0;         // members/NNNNN/section.vtu
  std::vector<std::string> pictures;  // extensions: png, svg, bmp, tif, emf
  std::string property = "facies";    // picture property (batch tool's names)
  std::string layout = "normal";
};

struct EnsemblePlan {
  std::string path;       // the plan file
  std::string basePath;   // base parameter file, "" for the defaults
  int64_t members = 0;
  SamplingKind sampling = SamplingLatinHypercube;
  uint64_t seed = 1;
  std::string tablePath;  // sampling = table
  std::vector<VariedParameter> parameters;  // in the plan's order
  std::vector<std::vector<double>> table;   // sampling = table: rows of values
  MemberOutputs outputs;
  int flow = 0;                             // 1: an OPM Flow run per member
  int flowTimeLimit = 600;                  // s a member's flow run may take, then it is ended
  std::string metric = "net_to_gross";      // the charts' metric
  int anyMemberOutput() const {
    return outputs.cells || outputs.wells || outputs.imex || outputs.eclipse || outputs.parameters ||
           outputs.netcdf || outputs.vtk || !outputs.pictures.empty();
  }
};

// The parameters a plan may vary, in a fixed order.
const std::vector<VariedParameterInfo>& VariedParameters();
// Member value v of the plan's parameter k as members.csv shows it: the
// number, or a curve's file name.
std::string FormatParameterValue(const EnsemblePlan& plan, size_t k, double v);

// Index of name in VariedParameters(), -1 when it is none of them.
int FindVariedParameter(const std::string& name);

// Reads and checks the plan (and its table file); 1 on success, else 0 after
// a box naming the file, the line and the key.
int ReadEnsemblePlan(const char* path, EnsemblePlan& plan);

// Member i's value of every varied parameter, in plan order.
std::vector<double> MemberValues(const EnsemblePlan& plan, int64_t member);
// Every member's values at once (the strata permutations computed once).
std::vector<std::vector<double>> SampleMembers(const EnsemblePlan& plan);

// The counter-based generator behind the sample: a uniform number in [0, 1)
// from (seed, stream, counter) alone.
double UniformFromCounter(uint64_t seed, uint64_t stream, uint64_t counter);
