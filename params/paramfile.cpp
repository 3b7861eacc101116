#include "params/paramfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "files/textfile.h"
#include "params/curvefile.h"
#include "platform/msgbox.h"
#include "platform/window.h"

EditableParameters gEditParams{};
ForcingCurve gEditSeaLevelCurve;
ForcingCurve gEditSupplyCurve;

namespace {

constexpr int kLineBufferSize = kParamLineChars + 1;

// A comment line begins with "#"; a blank line has nothing before its line
// end, which is a line feed, optionally after a carriage return.
int IsSkippedLine(const char* line) {
  if (line[0] == '#' || line[0] == '\n') return 1;
  return line[0] == '\r' && line[1] == '\n';
}

int InsideGrid(int16_t node) { return node >= 0 && node < gParams.nx; }

int InsideSupplyRange(double value) { return value >= 0.0 && value <= 0.1; }

// A "%d" field, and a "%ld" field stored in 32 bits: both take a 32-bit
// value, and a number beyond it is refused like one that does not parse.
int ReadInt(const char* line, int lineNumber, const char* label, int* value) {
  long long parsed = 0;
  if (ParseIntegerField(line, INT32_MIN, INT32_MAX, &parsed) == 1) {
    *value = static_cast<int>(parsed);
    return 1;
  }
  ShowLoadError(line, lineNumber, label);
  return 0;
}

int ReadDouble(const char* line, int lineNumber, const char* label, double* value) {
  if (std::sscanf(line, "%lg", value) >= 1) return 1;
  ShowLoadError(line, lineNumber, label);
  return 0;
}

// A line read by a procedure of its own: 1 when it parsed and passed its
// checks, else 0 after the load error.
using LineReader = int (*)(const char* line, int lineNumber);

int ReadWellPositions(const char* line, int n) {
  int w[3] = {0, 0, 0};
  const char* rest = line;
  for (int k = 0; k < 3; ++k) {
    long long parsed = 0;
    if (ParseIntegerField(rest, INT32_MIN, INT32_MAX, &parsed, &rest) != 1) {
      ShowLoadError(line, n, "Well positions");
      return 0;
    }
    w[k] = static_cast<int>(parsed);
  }
  int16_t node[3];
  for (int k = 0; k < 3; ++k) {
    node[k] = static_cast<int16_t>(w[k]);
    if (!InsideGrid(node[k])) {
      ShowLoadError(line, n, "out of range x well");
      return 0;
    }
  }
  if (node[0] > node[1] || node[0] > node[2] || node[1] > node[2]) {
    ShowLoadError(line, n, "well position must be left,middle,right");
    return 0;
  }
  for (int k = 0; k < 3; ++k) gParams.wellpositions[k] = node[k];
  return 1;
}

// The range a value must lie in; a 16-bit node is checked after narrowing.
enum class Range { Any, Node, Supply };

// One value line: the load error of a line that does not parse, where the
// value goes (or the procedure that reads the line), and its range with the
// load error of a value outside it.
struct ValueLine {
  const char* label;
  std::variant<int32_t*, int16_t*, double*, LineReader> destination;
  Range range = Range::Any;
  const char* outOfRange = nullptr;
};

// The eighteen value lines in file order.
const ValueLine kValueLines[] = {
    {"Number of x nodes", &gEditParams.nx},
    {"x node distance", &gEditParams.dx},
    {"initial height topography", &gEditParams.h0},
    {"dy", &gEditParams.dy},
    {"End time of simulation", &gEditParams.end_of_tms},
    {"Time increment", &gEditParams.dt},
    {"Well positions", ReadWellPositions},
    {"draw timelines", &gParams.timelineInterval},
    {"Sea level oscillation period", &gEditParams.wavelength_sl},
    {"Sea level oscillation phase_sl", &gEditParams.phase_sl},
    {"Sea level oscillation amplitude", &gEditParams.amplitude_sl},
    {"Sediment supply oscillation period", &gEditParams.wavelength_ss},
    {"Sediment supply oscillation phase", &gEditParams.phase_ss},
    {"Sediment supply oscillation amplitude", &gEditParams.amplitude_ss, Range::Supply,
     "Sediment supply amplitude out of range (<0 or >0.1)"},
    {"Sediment supply minimum amount", &gEditParams.minimum_ss, Range::Supply,
     "Sediment supply minimum out of range (<0 or >0.1)"},
    {"fault position", &gParams.fault_position, Range::Node, "out of range fault position"},
    {"fault type", &gParams.fault_type},
    {"fault movement", &gParams.fault_movement},
};

int InRange(Range range, double value) {
  if (range == Range::Supply) return InsideSupplyRange(value);
  if (range == Range::Node) return InsideGrid(static_cast<int16_t>(value));
  return 1;
}

// Reads value line v; stores only after all its checks passed.
int ReadValueLine(const ValueLine& v, const char* line, int n) {
  return std::visit(
      [&](auto destination) -> int {
        using Destination = decltype(destination);
        if constexpr (std::is_same_v<Destination, LineReader>) {
          return destination(line, n);
        } else {
          using Value = std::remove_pointer_t<Destination>;
          Value value{};
          if constexpr (std::is_same_v<Value, double>) {
            if (!ReadDouble(line, n, v.label, &value)) return 0;
          } else {
            int whole = 0;
            if (!ReadInt(line, n, v.label, &whole)) return 0;
            value = static_cast<Value>(whole);
          }
          if (!InRange(v.range, static_cast<double>(value))) {
            ShowLoadError(line, n, v.outOfRange);
            return 0;
          }
          *destination = value;
          return 1;
        }
      },
      v.destination);
}

// The curve lines after the eighteenth value line: "sea-level curve: NAME"
// and "supply curve: NAME". Files of the old format have none; their
// readers never look past the eighteenth value line.
constexpr const char* kCurveKeys[] = {"sea-level curve:", "supply curve:"};

// The folder of the parameter file, absolute; curve names are relative to it.
std::filesystem::path FolderOf(const char* path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  return absolute.lexically_normal().parent_path();
}

// The name a curve file is written under: relative to the parameter file's
// folder when it lies below it, else its absolute path.
std::string CurveNameFor(const std::string& curvePath, const std::filesystem::path& folder) {
  const std::filesystem::path relative = std::filesystem::path(curvePath).lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return curvePath;
  return relative.string();
}

// Reads the lines after the eighteenth value line for curve names and the
// curves they name. 1 with both curves (empty where none is named), else 0
// after a box.
int ReadCurveLines(FILE* file, const char* path, int lineNumber, ForcingCurve curves[2]) {
  std::string line;
  char part[kParamLineChars + 1];
  int ended = 1;
  while (ReadTextLine(file, part, kParamLineChars)) {
    if (ended) line.clear();
    line += part;
    ended = !line.empty() && line.back() == '\n';
    if (!ended && !std::feof(file) && line.size() <= static_cast<size_t>(kCurveLineChars)) continue;
    ++lineNumber;
    ended = 1;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (int k = 0; k < 2; ++k) {
      const size_t keyLength = std::strlen(kCurveKeys[k]);
      if (line.compare(0, keyLength, kCurveKeys[k]) != 0) continue;
      size_t start = keyLength;
      while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
      const std::string name = line.substr(start);
      if (name.empty() || line.size() > static_cast<size_t>(kCurveLineChars)) {
        ShowLoadError(line.c_str(), lineNumber, name.empty() ? "curve file name missing"
                                                             : "curve file name too long");
        return 0;
      }
      std::filesystem::path resolved(name);
      if (resolved.is_relative()) resolved = FolderOf(path) / resolved;
      const std::string full = resolved.lexically_normal().string();
      if (!ReadCurveFile(full.c_str(), k == 0 ? SeaLevelCurve : SupplyCurve, &curves[k])) return 0;
    }
  }
  return 1;
}

void WriteCurveLines(FILE* file, const char* path) {
  if (!CurveInForce(gEditSeaLevelCurve) && !CurveInForce(gEditSupplyCurve)) return;
  const std::filesystem::path folder = FolderOf(path);
  std::fprintf(file, "############ forcing curves (time, value) ######################\n\n");
  if (CurveInForce(gEditSeaLevelCurve)) {
    std::fprintf(file, "# Sea level from a curve file, in place of the oscillation\n");
    std::fprintf(file, "%s %s\n", kCurveKeys[0], CurveNameFor(gEditSeaLevelCurve.path, folder).c_str());
  }
  if (CurveInForce(gEditSupplyCurve)) {
    std::fprintf(file, "# Sediment supply from a curve file, in place of the oscillation\n");
    std::fprintf(file, "%s %s\n", kCurveKeys[1], CurveNameFor(gEditSupplyCurve.path, folder).c_str());
  }
}

}  // namespace

void EditParamsFromModel() {
  gEditParams = EditableFromModel();
  gEditSeaLevelCurve = gSeaLevelCurve;
  gEditSupplyCurve = gSupplyCurve;
}

int ParseIntegerField(const char* text, long long min, long long max, long long* value,
                      const char** end) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const char* digits = p + (*p == '+' || *p == '-');
  if (*digits < '0' || *digits > '9') {
    if (end) *end = text;
    return 0;
  }
  char* stop = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(p, &stop, 10);
  if (end) *end = stop;
  if (errno == ERANGE || parsed < min || parsed > max) return -1;
  *value = parsed;
  return 1;
}

void ShowLoadError(const char* line, int lineNumber, const char* text) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", lineNumber);
  std::string message = "Error in linenr ";
  message += number;
  message += "\n";
  message += text ? text : "";
  message += "\nOffending line:";
  message += line ? line : "";
  message += "\nLoading aborted.\n";
  ShowMessageBox(gMainWindow, message.c_str(), "WARNING", MbOk | MbIconError);
}

int NextValueLine(FILE* file, char* line, int* lineNumber) {
  do {
    if (!ReadTextLine(file, line, kParamLineChars)) {
      ShowLoadError(line, *lineNumber, "Unexpected end of file");
      return 0;
    }
    ++*lineNumber;
  } while (IsSkippedLine(line));
  return 1;
}

int ReadParameterFile(const char* path) {
  FILE* file = OpenTextFileForReading(path);
  if (!file) return 0;
  char line[kLineBufferSize] = "";
  int lineNumber = 0;
  for (const ValueLine& v : kValueLines) {
    if (!NextValueLine(file, line, &lineNumber) || !ReadValueLine(v, line, lineNumber)) {
      std::fclose(file);
      return 0;
    }
  }
  ForcingCurve curves[2];
  const int curvesRead = ReadCurveLines(file, path, lineNumber, curves);
  std::fclose(file);
  if (!curvesRead) return 0;
  gEditSeaLevelCurve = std::move(curves[0]);
  gEditSupplyCurve = std::move(curves[1]);
  return 1;
}

int WriteParameterFile(const char* path) {
  AtomicSave save;
  FILE* file = OpenTextFileForWriting(save, path);
  if (!file) return 0;
  const EditableParameters& e = gEditParams;
  const int16_t* w = gParams.wellpositions;
  // The file as it is written: the eighteen value lines, each after its
  // comment. The fault lines carry fixed values, not the fault fields in force.
  std::fprintf(file,
               "# Parameter file for TARNEK, a coastal barrier simulation program\n"
               "# Program version: %4.2f, program date: %s\n"
               "########### Program control parameters ########################\n"
               "# Number of grid points\n"
               "%ld\n"
               "# grid point distance\n"
               "%d\n"
               "# intial height topography\n"
               "%f\n"
               "# dy\n"
               "%f\n"
               "# End time of simulation\t\t\t(TARNEK time units)\n"
               "%d\n"
               "# Time increment\t\t\t\t\t(TARNEK time units)\n"
               "%d\n"
               "# Positions of wells to output (1..nx)\n"
               "%d %d %d\n"
               "# Draw timelines every n iterations (-1 = none)\n"
               "%d\n"
               "########### sea level oscillation parameters ###################\n\n"
               "# Sea level oscillation period\t\t(TARNEK time units)\n"
               "%f\n"
               "# Sea level oscillation phase\t\t(rad)\n"
               "%5.2f\n"
               "# Sea level oscillation amplitude \t(m)\n"
               "%5.2f\n"
               "############ sediment supply parameters ########################\n\n"
               "# Sediment supply oscillation period\n"
               "%f\n"
               "# Sediment supply oscillation phase\n"
               "%4.3f\n"
               "# Sediment supply oscillation amplitude\n"
               "%6.4f\n"
               "# Sediment supply minimum\n"
               "%6.4f\n"
               "###################### fault parameters ########################\n\n"
               "# Fault position (1..nx)\n"
               "%d\n"
               "# Fault type (-1: left block moves, +1: right block moves)\n"
               "%d\n"
               "# Fault moving speed\t\t\t\t(m) per timestep\n"
               "%5.2f\n",
               kProgramVersion, kProgramDate,
               static_cast<long>(e.nx), e.dx, e.h0, e.dy, e.end_of_tms, e.dt,
               w[0], w[1], w[2], gParams.timelineInterval,
               e.wavelength_sl, e.phase_sl, e.amplitude_sl,
               e.wavelength_ss, e.phase_ss, e.amplitude_ss, e.minimum_ss,
               5, -1, 0.345);
  WriteCurveLines(file, path);  // nothing without a curve
  std::fprintf(file, "# end of file\n");
  return CloseWrittenTextFile(save);
}

void KeepWellsInsideGrid() {
  int last = gParams.nx > 0 ? std::min(gParams.nx - 1, 32767) : 0;
  int16_t* w = gParams.wellpositions;
  for (int k = 0; k < 3; ++k) w[k] = static_cast<int16_t>(std::clamp(static_cast<int>(w[k]), 0, last));
  std::sort(w, w + 3);
}
