// The plan file (TOML, read with toml++). Every refusal names the file, the
// line and the key; keys the plan does not know are refusals too, so that a
// typo never silently leaves a parameter at its base value.
#include "ensemble/plan.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "ensemble/metrics.h"
#include "params/curvefile.h"
#include "platform/msgbox.h"

namespace {

// The last two columns are isInteger and isCurve. VariedParameter::info is an index into this
// table, and the names are both the keys of [parameters] and the column names of a table file.
// FitsField finds the wells by the prefix "well" and CurveList finds the supply curve by its full
// name, so renaming a row changes those checks too.
const std::vector<VariedParameterInfo> kParameters = {
    {"nx", "nodes", 1, 0},
    {"dx", "m", 1, 0},
    {"end_of_tms", "time units", 1, 0},
    {"dt", "time units", 1, 0},
    {"dy", "m per node", 0, 0},
    {"h0", "m", 0, 0},
    {"wavelength_sl", "time units", 0, 0},
    {"phase_sl", "multiples of pi", 0, 0},
    {"amplitude_sl", "m", 0, 0},
    {"wavelength_ss", "time units", 0, 0},
    {"phase_ss", "multiples of pi", 0, 0},
    {"amplitude_ss", "m2 per time unit", 0, 0},
    {"minimum_ss", "m2 per time unit", 0, 0},
    {"well1", "node", 1, 0},
    {"well2", "node", 1, 0},
    {"well3", "node", 1, 0},
    {"sea_level_curve", "index in the plan's list", 0, 1},
    {"supply_curve", "index in the plan's list", 0, 1},
};

// "FILE, line N, key K: message" through the message box (stderr for the
// tool). line 0 leaves the line out.
int PlanError(const std::string& file, unsigned line, const std::string& key, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Returns 0 in every case, so that a caller can report and refuse in one return statement. Only
// the formatted message is bounded: it is cut after 767 characters, while file, line and key are
// joined to it in a string that grows as needed.
int PlanError(const std::string& file, unsigned line, const std::string& key, const char* format, ...) {
  char message[768];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::string text = file;
  if (line) text += ", line " + std::to_string(line);
  if (!key.empty()) text += ", key " + key;
  text += ": ";
  text += message;
  ShowMessageBox(nullptr, text.c_str(), "tarnek-ensemble", MbOk | MbIconError);
  return 0;
}

// The text of the first message box since the last clear; later ones are dropped. CurveList and
// CheckBase clear it, put RecordFirstBox in place for a single load and restore the previous
// handler before they call PlanError. That order matters, because PlanError shows its text through
// ShowMessageBox as well and would otherwise be recorded here instead of reaching the user.
std::string gFirstBox;
int RecordFirstBox(WindowHandle, const char* text, const char*, int) {
  if (gFirstBox.empty() && text) gFirstBox = text;
  return IdOk;
}

unsigned LineOf(const toml::node& node) { return node.source().begin.line; }

// The folder of the plan, so that relative paths in it mean the same from
// any working directory.
std::string Resolve(const std::string& planPath, const std::string& path) {
  // With the plan runs/a/plan.toml, the path curves/s.csv becomes runs/a/curves/s.csv. An absolute
  // or empty path comes back as given, and a plan named without a folder leaves the path relative
  // to the working directory.
  if (path.empty() || path[0] == '/') return path;
  const size_t slash = planPath.rfind('/');
  return slash == std::string::npos ? path : planPath.substr(0, slash + 1) + path;
}

// Walks the parsed TOML tree and fills plan. Its methods return 1 on success and 0 once PlanError
// has reported the problem, so callers only pass the 0 up and reading ends there, with plan
// perhaps half filled. Both members are references, file being the plan's own path, so the plan
// has to outlive the reader and keep its path unchanged meanwhile.
struct Reader {
  EnsemblePlan& plan;
  const std::string& file;

  int Fail(const toml::node& node, const std::string& key, const char* message) {
    return PlanError(file, LineOf(node), key, "%s", message);
  }

  // Every key of table is one of allowed.
  int OnlyKnownKeys(const toml::table& table, const std::string& prefix,
                    std::initializer_list<const char*> allowed) {
    // prefix serves only the message: the key foo under the prefix "outputs." is reported as
    // outputs.foo. The line given is that of the key, not of its value.
    for (const auto& entry : table) {
      const toml::key& key = entry.first;
      const bool known = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const char* a) { return key.str() == a; });
      if (!known) {
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        return PlanError(file, key.source().begin.line, prefix + std::string(key.str()),
                         "unknown key (known here: %s)", list.c_str());
      }
    }
    return 1;
  }

  // Takes both TOML number types, so 5 and 5.0 give the same value, whereas Integer below refuses
  // 5.0. TOML allows nan and inf as floats; they stop here, so the range checks that follow see
  // finite numbers only.
  int Number(const toml::node& node, const std::string& key, double& out) {
    if (auto v = node.as_integer()) {
      out = static_cast<double>(v->get());
      return 1;
    }
    if (auto v = node.as_floating_point()) {
      out = v->get();
      if (!std::isfinite(out)) return Fail(node, key, "must be an ordinary number (not nan or inf)");
      return 1;
    }
    return Fail(node, key, "must be a number");
  }

  int String(const toml::node& node, const std::string& key, std::string& out) {
    if (auto v = node.as_string()) {
      out = v->get();
      return 1;
    }
    return Fail(node, key, "must be a text in quotes");
  }

  int Flag(const toml::node& node, const std::string& key, int& out) {
    if (auto v = node.as_boolean()) {
      out = v->get() ? 1 : 0;
      return 1;
    }
    return Fail(node, key, "must be true or false");
  }

  int Integer(const toml::node& node, const std::string& key, int64_t& out) {
    if (auto v = node.as_integer()) {
      out = v->get();
      return 1;
    }
    return Fail(node, key, "must be a whole number");
  }

  // A value fits the parameter's field: whole for the integer fields, and
  // inside their ranges (32-bit, or 16-bit node indices for the wells).
  int FitsField(const toml::node& node, const std::string& key, int info, double value) {
    const VariedParameterInfo& p = kParameters[static_cast<size_t>(info)];
    if (!p.isInteger) return 1;
    if (value != std::floor(value)) return Fail(node, key, "must be a whole number");
    // Wells get the 16-bit range, -32768 to 32767, and the other integer fields the 32-bit one.
    // Both limits are exact in a double, so a value right at the edge is judged correctly.
    const double limit = std::strncmp(p.name, "well", 4) == 0 ? 32767.0 : 2147483647.0;
    if (value < -limit - 1 || value > limit) return Fail(node, key, "does not fit the parameter's field");
    return 1;
  }

  // Serves both spellings, a plain list and { values = [..] }. Values keep the order of the plan
  // and repeats stay in, so [10, 10, 20] counts as three values when Root sizes a grid.
  int ValueList(const toml::array& array, const std::string& key, VariedParameter& p) {
    if (array.empty()) return Fail(array, key, "the list of values is empty");
    for (const toml::node& element : array) {
      double v = 0;
      if (!Number(element, key, v) || !FitsField(element, key, p.info, v)) return 0;
      p.values.push_back(v);
    }
    return 1;
  }

  // A curve parameter: a list of curve files, each read (and so checked)
  // here; relative names from the plan's folder.
  int CurveList(const toml::node& node, const std::string& key, VariedParameter& p) {
    const toml::array* array = node.as_array();
    if (!array) return Fail(node, key, "must be a list of curve files [\"a.csv\", \"b.csv\"]");
    if (array->empty()) return Fail(node, key, "the list of curve files is empty");
    // The choice goes by name, with sea level for whatever is not supply_curve; a further curve
    // row in kParameters would need its own case here.
    const CurveKind kind = std::string(kParameters[static_cast<size_t>(p.info)].name) == "supply_curve"
                               ? SupplyCurve : SeaLevelCurve;
    for (const toml::node& element : *array) {
      std::string name;
      if (!String(element, key, name)) return 0;
      ForcingCurve curve;
      gFirstBox.clear();
      const MessageBoxHandler previous = SetMessageBoxHandler(RecordFirstBox);
      const int read = ReadCurveFile(Resolve(file, name).c_str(), kind, &curve);
      SetMessageBoxHandler(previous);
      if (!read) {
        std::string reason = gFirstBox;
        // Line breaks in the loader's text become spaces, so that the refusal stays on one line.
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        return PlanError(file, LineOf(element), key, "the curve file %s does not load: %s", name.c_str(),
                         reason.c_str());
      }
      // The value of a curve parameter is the index of its file, taken before the file is added:
      // two files get the values 0 and 1. The three lists must grow together, because
      // FormatParameterValue uses the value to look up the name. That name is kept as the plan
      // writes it, not as the resolved path.
      p.values.push_back(static_cast<double>(p.files.size()));
      p.files.push_back(name);
      p.curves.push_back(curve);
    }
    return 1;
  }

  // Fills a local p and appends it only when every check has passed, so a refused parameter does
  // not enter the plan. plan.sampling must be set before this runs, since it decides whether
  // levels are required or refused.
  int Parameter(const std::string& name, const toml::node& node) {
    const std::string key = "parameters." + name;
    VariedParameter p;
    p.info = FindVariedParameter(name);
    if (p.info < 0) {
      std::string list;
      for (const auto& info : kParameters) list += std::string(list.empty() ? "" : ", ") + info.name;
      return PlanError(file, LineOf(node), key, "unknown parameter (known: %s)", list.c_str());
    }
    if (kParameters[static_cast<size_t>(p.info)].isCurve) {
      if (!CurveList(node, key, p)) return 0;
    } else if (auto array = node.as_array()) {
      if (!ValueList(*array, key, p)) return 0;
    } else if (auto table = node.as_table()) {
      if (!OnlyKnownKeys(*table, key + ".", {"min", "max", "levels", "values"})) return 0;
      const toml::node* min = table->get("min");
      const toml::node* max = table->get("max");
      const toml::node* values = table->get("values");
      const toml::node* levels = table->get("levels");
      if (values) {
        // One end of a range next to values is already a conflict; without values both ends are
        // required, so { min = 1 } alone is refused below.
        if (min || max) return Fail(node, key, "give either min and max or values, not both");
        if (!values->as_array()) return Fail(*values, key + ".values", "must be a list of numbers");
        if (!ValueList(*values->as_array(), key + ".values", p)) return 0;
      } else {
        if (!min || !max) return Fail(node, key, "needs min and max (or values)");
        if (!Number(*min, key + ".min", p.min) || !Number(*max, key + ".max", p.max)) return 0;
        if (!FitsField(*min, key + ".min", p.info, p.min) || !FitsField(*max, key + ".max", p.info, p.max))
          return 0;
        // Equal ends are refused as well: { min = 5, max = 5 } would vary nothing.
        if (!(p.min < p.max))
          return PlanError(file, LineOf(*max), key, "the range is empty (min %g is not below max %g)",
                           p.min, p.max);
      }
      // The number of levels belongs to a min and max range in a grid and nowhere else. The upper
      // limit also keeps n well inside an int for the cast.
      if (levels) {
        int64_t n = 0;
        if (!Integer(*levels, key + ".levels", n)) return 0;
        if (plan.sampling != SamplingGrid)
          return Fail(*levels, key + ".levels", "levels belong to sampling = \"grid\"");
        if (values) return Fail(*levels, key + ".levels", "a list of values gives its own levels");
        if (n < 2 || n > 100000) return Fail(*levels, key + ".levels", "must be 2 to 100000");
        p.levels = static_cast<int>(n);
      } else if (plan.sampling == SamplingGrid && !values) {
        // Without this refusal a range with no number of levels would reach the product in Root,
        // where p.levels is the only size it has.
        return Fail(node, key, "a grid needs levels (or a list of values)");
      }
    } else {
      return Fail(node, key, "must be a range { min = .., max = .. } or a list of values");
    }
    plan.parameters.push_back(p);
    return 1;
  }

  int Parameters(const toml::table& table) {
    // toml++ keeps keys sorted; the plan's own order (by line) gives the columns.
    std::vector<std::pair<unsigned, const toml::key*>> order;
    // The pointers lead to the keys inside table, which must stay unchanged until the loop below
    // has used them. The resulting order also fixes the index k by which FormatParameterValue
    // addresses a parameter.
    for (const auto& [key, node] : table) order.push_back({key.source().begin.line, &key});
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, key] : order)
      if (!Parameter(std::string(key->str()), *table.get(key->str()))) return 0;
    return 1;
  }

  int Outputs(const toml::table& table) {
    if (!OnlyKnownKeys(table, "outputs.",
                       {"cells", "wells", "imex", "eclipse", "parameters", "netcdf", "vtk", "pictures",
                        "property", "layout"}))
      return 0;
    MemberOutputs& o = plan.outputs;
    // Ties each key to its flag in plan.outputs; a key that the plan leaves out keeps the flag's
    // default. A new name has to go into the OnlyKnownKeys list above as well, or it is refused
    // before this loop sees it.
    struct {
      const char* name;
      int* flag;
    } const flags[] = {{"cells", &o.cells},     {"wells", &o.wells},
                       {"imex", &o.imex},       {"eclipse", &o.eclipse},
                       {"parameters", &o.parameters}, {"netcdf", &o.netcdf},
                       {"vtk", &o.vtk}};
    for (const auto& f : flags)
      if (const toml::node* n = table.get(f.name))
        if (!Flag(*n, std::string("outputs.") + f.name, *f.flag)) return 0;
    if (const toml::node* n = table.get("pictures")) {
      const toml::array* list = n->as_array();
      if (!list) return Fail(*n, "outputs.pictures", "must be a list such as [\"png\", \"svg\"]");
      // The comparison is exact, so "PNG" is refused. An empty list passes and adds no picture
      // type.
      for (const toml::node& e : *list) {
        std::string type;
        if (!String(e, "outputs.pictures", type)) return 0;
        const char* const known[] = {"png", "svg", "bmp", "tif", "emf"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return type == k; }))
          return Fail(e, "outputs.pictures", "picture types are png, svg, bmp, tif and emf");
        o.pictures.push_back(type);
      }
    }
    if (const toml::node* n = table.get("property")) {
      if (!String(*n, "outputs.property", o.property)) return 0;
      const char* const known[] = {"grain", "sorting", "permeability", "porosity", "facies"};
      if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return o.property == k; }))
        return Fail(*n, "outputs.property", "properties are grain, sorting, permeability, porosity and facies");
    }
    if (const toml::node* n = table.get("layout")) {
      if (!String(*n, "outputs.layout", o.layout)) return 0;
      const char* const known[] = {"normal", "flattened-top", "flattened-base", "wheeler"};
      if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return o.layout == k; }))
        return Fail(*n, "outputs.layout", "layouts are normal, flattened-top, flattened-base and wheeler");
    }
    return 1;
  }

  // Without the key plan.sampling keeps the default of a fresh EnsemblePlan, and the checks in
  // Root then apply to that default.
  int Sampling(const toml::table& root) {
    if (const toml::node* n = root.get("sampling")) {
      std::string s;
      if (!String(*n, "sampling", s)) return 0;
      if (s == "latin-hypercube") plan.sampling = SamplingLatinHypercube;
      else if (s == "grid") plan.sampling = SamplingGrid;
      else if (s == "table") plan.sampling = SamplingTable;
      else return Fail(*n, "sampling", "must be \"latin-hypercube\", \"grid\" or \"table\"");
    }
    return 1;
  }

  // Reads the keys in the order of their dependence, not in the order of the file. flow comes
  // before metric, because the flow metrics are known only when flow is on; sampling comes before
  // table and parameters, whose checks ask for it. Rules that need several keys at once wait for
  // the switch at the end, when everything has been read.
  int Root(const toml::table& root) {
    if (!OnlyKnownKeys(root, "", {"base", "members", "sampling", "seed", "table", "metric", "flow", "flow_time_limit",
                                  "parameters", "outputs"}))
      return 0;
    if (const toml::node* n = root.get("flow"))
      if (!Flag(*n, "flow", plan.flow)) return 0;
    if (const toml::node* n = root.get("flow_time_limit")) {
      int64_t seconds = 0;
      if (!Integer(*n, "flow_time_limit", seconds)) return 0;
      if (seconds < 1 || seconds > 1000000) return Fail(*n, "flow_time_limit", "must be 1 to 1000000 seconds");
      plan.flowTimeLimit = static_cast<int>(seconds);
    }
    if (!Sampling(root)) return 0;
    if (const toml::node* n = root.get("base")) {
      if (!String(*n, "base", plan.basePath)) return 0;
      plan.basePath = Resolve(file, plan.basePath);
    }
    const toml::node* members = root.get("members");
    if (members) {
      if (!Integer(*members, "members", plan.members)) return 0;
      if (plan.members < 1 || plan.members > 10000000)
        return Fail(*members, "members", "must be 1 to 10000000");
    }
    if (const toml::node* n = root.get("seed")) {
      int64_t seed = 0;
      if (!Integer(*n, "seed", seed)) return 0;
      // TOML integers are signed 64-bit numbers, so a seed runs from 0 to 2^63 - 1. Refusing
      // negative ones keeps the cast below from wrapping them into huge values.
      if (seed < 0) return Fail(*n, "seed", "must not be negative");
      plan.seed = static_cast<uint64_t>(seed);
    }
    const toml::node* tableKey = root.get("table");
    if (tableKey) {
      if (plan.sampling != SamplingTable) return Fail(*tableKey, "table", "a table belongs to sampling = \"table\"");
      if (!String(*tableKey, "table", plan.tablePath)) return 0;
      plan.tablePath = Resolve(file, plan.tablePath);
    }
    const toml::node* params = root.get("parameters");
    if (params) {
      // ReadPlanTable appends the header's names to plan.parameters and matches field k of a row
      // with entry k, so entries added here first would shift the columns.
      if (plan.sampling == SamplingTable)
        return Fail(*params, "parameters", "with sampling = \"table\" the table's header names the parameters");
      if (!params->as_table()) return Fail(*params, "parameters", "must be a table [parameters]");
      if (!Parameters(*params->as_table())) return 0;
    }
    if (const toml::node* n = root.get("outputs")) {
      if (!n->as_table()) return Fail(*n, "outputs", "must be a table [outputs]");
      if (!Outputs(*n->as_table())) return 0;
    }
    if (const toml::node* n = root.get("metric")) {
      if (!String(*n, "metric", plan.metric)) return 0;
      // With flow off, fopt and recovery_factor count as unknown and are missing from the list in
      // the message too.
      if (FindMetric(plan.metric, plan.flow) < 0) {
        std::string list;
        for (const char* m : MetricNames(plan.flow)) list += std::string(list.empty() ? "" : ", ") + m;
        return PlanError(file, LineOf(*n), "metric", "unknown metric (known: %s)", list.c_str());
      }
    }

    switch (plan.sampling) {
      case SamplingLatinHypercube:
        if (!members) return PlanError(file, 0, "members", "a Latin hypercube needs the number of members");
        if (plan.parameters.empty()) return PlanError(file, 0, "parameters", "no parameter is varied");
        break;
      case SamplingGrid: {
        if (plan.parameters.empty()) return PlanError(file, 0, "parameters", "no parameter is varied");
        // Multiplied as a double, so that an enormous grid gives a large number instead of an
        // integer overflow. Each factor is at least 1, so a product within the limit is whole and
        // exact, and comparing it with != below is sound. A range with 5 levels and a list of 3
        // values make 15 members; a curve parameter counts its files.
        double product = 1;
        for (const auto& p : plan.parameters)
          product *= p.values.empty() ? p.levels : static_cast<double>(p.values.size());
        if (product > 10000000) return PlanError(file, 0, "parameters", "the grid has more than 10000000 members");
        // For a grid members is optional and only a cross-check: 15 passes for the grid of 15, any
        // other number is refused.
        if (members && static_cast<double>(plan.members) != product)
          return PlanError(file, LineOf(*members), "members",
                           "the grid has %.0f members, the plan says %lld", product,
                           static_cast<long long>(plan.members));
        plan.members = static_cast<int64_t>(product);
        break;
      }
      case SamplingTable:
        if (!tableKey) return PlanError(file, 0, "table", "sampling = \"table\" needs a table file");
        break;
    }
    return 1;
  }
};

// "10, 20 ,,30" gives "10", "20", "" and "30". There is one field more than there are commas, so
// the result has at least one field, and an empty field keeps its place instead of shifting the
// later ones. Quotes have no special meaning.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',') fields.emplace_back();
    else if (c != '\r' && c != '\n') fields.back() += c;
  }
  for (auto& f : fields) {
    const size_t b = f.find_first_not_of(" \t");
    const size_t e = f.find_last_not_of(" \t");
    f = b == std::string::npos ? std::string() : f.substr(b, e - b + 1);
  }
  return fields;
}

// The table file: a header of parameter names, then one member per line;
// lines starting with # and blank lines are skipped.
int ReadPlanTable(EnsemblePlan& plan, unsigned planLine) {
  std::FILE* file = std::fopen(plan.tablePath.c_str(), "r");
  if (!file)
    return PlanError(plan.path, planLine, "table", "cannot open %s: %s", plan.tablePath.c_str(),
                     std::strerror(errno));
  const std::string& name = plan.tablePath;
  char buffer[65536];
  unsigned line = 0;
  int ok = 1;
  bool header = true;
  while (ok && std::fgets(buffer, sizeof buffer, file)) {
    // Counted before the skip below, so that comment and blank lines are included and the number
    // in a message matches the line in the file.
    ++line;
    std::string text(buffer);
    if (text.empty() || text[0] == '#' || text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    std::vector<std::string> fields = SplitCsv(text);
    if (header) {
      header = false;
      for (const std::string& f : fields) {
        VariedParameter p;
        p.info = FindVariedParameter(f);
        if (p.info < 0 || kParameters[static_cast<size_t>(p.info)].isCurve) {
          ok = PlanError(name, line, f, p.info < 0 ? "unknown parameter in the table's header"
                                                   : "curves are chosen from a list in [parameters], not by a table");
          break;
        }
        // Compares with the columns already taken. A repeat does not leave the loop, so one header
        // can bring several reports; ok then ends the reading before a row is looked at.
        for (const auto& q : plan.parameters)
          if (q.info == p.info) ok = PlanError(name, line, f, "the parameter appears twice");
        plan.parameters.push_back(p);
      }
      continue;
    }
    // Besides catching short and long rows, this makes sure that plan.parameters[k] exists for
    // every field in the loop below.
    if (fields.size() != plan.parameters.size()) {
      ok = PlanError(name, line, "", "%zu values for %zu parameters", fields.size(), plan.parameters.size());
      break;
    }
    std::vector<double> row;
    for (size_t k = 0; ok && k < fields.size(); ++k) {
      const VariedParameterInfo& info = kParameters[static_cast<size_t>(plan.parameters[k].info)];
      char* end = nullptr;
      const double v = std::strtod(fields[k].c_str(), &end);
      // strtod stops at the first character it cannot use, so "12m" leaves end at the m and is
      // refused. An empty field converts nothing and leaves end on the terminator, which looks
      // like a complete number, hence the separate test. strtod also reads "nan" and "inf" and
      // gives infinity for a number too large, which isfinite turns away.
      if (fields[k].empty() || *end != '\0' || !std::isfinite(v))
        ok = PlanError(name, line, info.name, "\"%s\" is no number", fields[k].c_str());
      else if (info.isInteger && v != std::floor(v))
        ok = PlanError(name, line, info.name, "%s must be a whole number", fields[k].c_str());
      row.push_back(v);
    }
    plan.table.push_back(row);
  }
  std::fclose(file);
  if (!ok) return 0;
  // header is still true when the file held nothing but comments and blank lines.
  if (header) return PlanError(name, 0, "", "the table has no header line");
  if (plan.table.empty()) return PlanError(name, 0, "", "the table has no member");
  const int64_t rows = static_cast<int64_t>(plan.table.size());
  // A count of 0 cannot come from the plan's members key, since Root demands at least 1; here it
  // means that every row is taken. With 10 rows, members = 4 keeps the first four and members = 12
  // is refused.
  if (plan.members == 0) plan.members = rows;
  if (plan.members > rows)
    return PlanError(plan.path, 0, "members", "the table has only %lld members",
                     static_cast<long long>(rows));
  plan.table.resize(static_cast<size_t>(plan.members));
  return 1;
}

// The base file is loaded once here, as a member would, so that a base that
// does not load refuses the plan before anything runs.
int CheckBase(const EnsemblePlan& plan, unsigned line) {
  if (plan.basePath.empty()) return 1;
  gFirstBox.clear();
  const MessageBoxHandler previous = SetMessageBoxHandler(RecordFirstBox);
  // The defaults go in before the file, the same order that LoadEnsembleBase promises for a
  // member, so that this trial meets the same starting values.
  SetBatchStartupDefaults(1600, 900);
  const int loaded = LoadBatchParameters(plan.basePath.c_str());
  SetMessageBoxHandler(previous);
  if (loaded) return 1;
  std::string reason = gFirstBox;
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return PlanError(plan.path, line, "base", "the base file %s does not load: %s", plan.basePath.c_str(),
                   reason.c_str());
}

}  // namespace

const std::vector<VariedParameterInfo>& VariedParameters() { return kParameters; }

// k is the parameter's place in plan.parameters. For a curve parameter v must be an index that
// CurveList handed out, as it is used without a range check: 1 gives the name of the second file.
std::string FormatParameterValue(const EnsemblePlan& plan, size_t k, double v) {
  const VariedParameter& p = plan.parameters[k];
  if (!p.files.empty()) return p.files[static_cast<size_t>(v)];
  // Below 1e15 a whole double converts to long long without loss, so 1000000.0 is written 1000000,
  // where to_chars would choose the shorter 1e+06. Other values get the shortest text that reads
  // back to the same double, such as 0.1, for which 64 characters are ample.
  if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// The match is exact, including case. The result is an index into VariedParameters(), the number
// kept in VariedParameter::info.
int FindVariedParameter(const std::string& name) {
  for (size_t i = 0; i < kParameters.size(); ++i)
    if (name == kParameters[i].name) return static_cast<int>(i);
  return -1;
}

// Goes through parsing, Root, the table file and the base file, each only if the one before
// succeeded. plan is reset first, so nothing of an earlier plan survives; after a 0 its contents
// are incomplete and not to be used.
int ReadEnsemblePlan(const char* path, EnsemblePlan& plan) {
  plan = EnsemblePlan{};
  plan.path = path;
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& error) {
    const std::string description(error.description());
    if (!error.source().begin) {  // no position: the file itself
      return PlanError(plan.path, 0, "", "cannot read the plan: %s (%s)", description.c_str(),
                       std::strerror(errno));
    }
    return PlanError(plan.path, error.source().begin.line, "", "%s", description.c_str());
  }
  Reader reader{plan, plan.path};
  if (!reader.Root(root)) return 0;
  // The table node can be dereferenced because Root has refused a table plan without that key. The
  // rows are read only now, as they need the path and the number of members that Root stored.
  if (plan.sampling == SamplingTable && !ReadPlanTable(plan, LineOf(*root.get("table")))) return 0;
  const toml::node* base = root.get("base");
  return CheckBase(plan, base ? LineOf(*base) : 0);
}
