/*
 * Turns the command line into a BatchOptions and holds the usage text. ParseBatchOptions walks the
 * arguments once, looks each one up in small tables of names and target pointers, and stores the
 * value that follows. Sizes and cutoffs are converted on the spot, while the names of properties,
 * layouts, grids, the net rule and the picture type are checked after the walk, so only the last
 * value given for an option counts. The first problem found prints one message and ends the parse.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "analysis/summarytext.h"
#include "batch/batch.h"

namespace {

// The three lists are the gate for PropertyOf, LayoutOf and GridOf in batch/picture.cpp, which
// quietly fall back to a default for a name they don't know. A name added here must be added there
// too.
const char* const kProperties[] = {"grain", "sorting", "permeability", "porosity", "facies", "systems-tract"};
const char* const kLayouts[] = {"normal", "flattened-top", "flattened-base", "wheeler"};
const char* const kGrids[] = {"cornerpoints", "columns", "none"};

// N is deduced from the array, so a list can grow without a count to keep in step. The comparison
// is exact, case included.
template <size_t N>
int IsOneOf(const char* value, const char* const (&choices)[N]) {
  for (const char* choice : choices)
    if (std::strcmp(value, choice) == 0) return 1;
  return 0;
}

// Reads a number, a lower-case x and a second number that must end the text: "1600x900" gives 1600
// and 900, while "1600x" and "1600x900px" are refused. Both outputs stay untouched unless the
// whole text passes.
int ParseSize(const char* text, int& width, int& height) {
  char* end = nullptr;
  long w = std::strtol(text, &end, 10);
  if (end == text || *end != 'x') return 0;
  const char* rest = end + 1;
  long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return 0;
  // The limits are tested while the values are still long, so the casts below can't lose digits. A
  // number too big for strtol comes back as the largest long and is refused here as well.
  if (w < 200 || h < 200 || w > 20000 || h > 20000) return 0;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return 1;
}

// The picture types the writers know, by the extension of the path (case
// ignored); checked before the run so that a long run is not lost to a typo.
int IsPictureType(const char* path) {
  const char* const types[] = {"png", "bmp", "tif", "tiff", "emf", "wmf", "svg"};
  const char* slash = std::strrchr(path, '/');
  // The search for the dot starts at the last slash, so a dot in a directory name is no extension:
  // "out.d/section" has none and is refused.
  const char* dot = std::strrchr(slash ? slash : path, '.');
  if (!dot) return 0;
  for (const char* type : types)
    if (strcasecmp(dot + 1, type) == 0) return 1;
  return 0;
}

// A cutoff value: a whole number text between lowest and highest.
int ParseCutoff(const char* text, double lowest, double highest, double& value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Written as a negated range test so that "nan", which strtod accepts, fails too. "1e3" passes
  // as 1000, "62.5um" fails on the rest of the text, and an empty text fails because nothing was
  // read.
  if (end == text || *end != '\0' || !(v >= lowest && v <= highest)) return 0;
  value = v;
  return 1;
}

// Returns 0, the usage-error result of ParseBatchOptions, so that a caller can report and leave in
// one statement. A null value drops the colon as well.
int UsageError(const char* what, const char* value) {
  std::fprintf(stderr, "tarnek-batch: %s%s%s\n", what, value ? ": " : "", value ? value : "");
  return 0;
}

}  // namespace

const char* BatchUsage() {
  return "Usage: tarnek-batch [options]\n"
         "Runs the barrier-coast model without a window and writes the files asked for.\n"
         "\n"
         "  --params FILE.tpf        load a parameter file, as the parameter dialog's Load... and OK\n"
         "  --save-params FILE.tpf   write the parameters in force as a parameter file\n"
         "  --sea-level FILE         sea level from a curve file (time, metres) instead of the sine\n"
         "  --supply FILE            sediment supply from a curve file (time, m2 per time unit)\n"
         "  --cells FILE.csv         write every cell of the finished section\n"
         "  --wells FILE.twf         write the logs of the three model wells\n"
         "  --imex FILE.dat          write the IMEX input deck\n"
         "  --eclipse FILE.DATA      write an ECLIPSE-format deck for OPM Flow\n"
         "  --picture FILE           draw the finished section (.png .bmp .tif .emf .svg)\n"
         "  --netcdf FILE.nc         write the whole section as NetCDF-4 (CF conventions)\n"
         "  --vtk FILE.vtu           write the section as a VTK unstructured grid (ParaView)\n"
         "  --flow DIR               write the OPM Flow deck into DIR, run flow there, write\n"
         "                           DIR/flow-summary.csv and the final figures to stderr\n"
         "  --summary FILE.json      write the section summary: net-to-gross, volumes per facies\n"
         "                           and systems tract, statistics, sand bodies, key surfaces and\n"
         "                           the trajectory and tract of every step\n"
         "  --trajectory FILE.csv    write the shoreline trajectory and tract of every step\n"
         "  --net NAME               what counts as net: sand (default), permeability, porosity, all\n"
         "  --grain-cutoff UM        sand from this median grain size (default 62.5)\n"
         "  --perm-cutoff MD         net by permeability from this value (default 1000)\n"
         "  --poro-cutoff FRACTION   net by porosity from this value (default 0.36)\n"
         "  --property NAME          grain (default), sorting, permeability, porosity, facies,\n"
         "                           systems-tract\n"
         "  --layout NAME            normal (default), flattened-top, flattened-base, wheeler\n"
         "  --grid NAME              cornerpoints (default), columns, none\n"
         "  --size WIDTHxHEIGHT      picture size in pixels (default 1600x900)\n"
         "  --quiet                  no progress bar\n"
         "  --help                   this text\n"
         "\n"
         "Exit status: 0 success, 1 the run was refused, a file could not be\n"
         "read or written, or OPM Flow failed, 2 usage error, 130/143/129 after\n"
         "SIGINT/SIGTERM/SIGHUP. Every output is tried even when another fails;\n"
         "a failure ends with a list of what was written and what not.\n";
}

int ParseBatchOptions(int argc, char** argv, BatchOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Help wins over whatever follows it, but an error in an earlier argument has already ended
    // the parse.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return 2;
    if (std::strcmp(arg, "--quiet") == 0) {
      options.quiet = 1;
      continue;
    }
    // The targets point into the caller's options, so the table is built inside the function. The
    // strings stored through them are argv's own, not copies, and argv must outlive the options.
    struct {
      const char* name;
      const char** target;
    } const valued[] = {
        {"--params", &options.paramsFile},   {"--save-params", &options.saveParamsFile},
        {"--sea-level", &options.seaLevelFile}, {"--supply", &options.supplyFile},
        {"--cells", &options.cellsFile},     {"--wells", &options.wellsFile},
        {"--imex", &options.imexFile},       {"--eclipse", &options.eclipseFile},
        {"--picture", &options.pictureFile}, {"--flow", &options.flowDir},
        {"--netcdf", &options.netcdfFile},   {"--vtk", &options.vtkFile},
        {"--summary", &options.summaryFile}, {"--trajectory", &options.trajectoryFile},
        {"--net", &options.netRule},
        {"--property", &options.property},
        {"--layout", &options.layout},       {"--grid", &options.grid},
    };
    // Sizes and cutoffs need converting, so their text lands in a local pointer first. It is null
    // again for each argument, which is how the checks below know whether this option was the one
    // given.
    const char* sizeText = nullptr;
    const char** target = nullptr;
    if (std::strcmp(arg, "--size") == 0) target = &sizeText;
    struct {
      const char* name;
      double* target;
      double lowest, highest;
    } const cutoffs[] = {
        {"--grain-cutoff", &options.cutoffs.grainCutoff, 0.0, 1e6},
        {"--perm-cutoff", &options.cutoffs.permCutoff, 0.0, 1e12},
        {"--poro-cutoff", &options.cutoffs.poroCutoff, 0.0, 1.0},
    };
    const char* cutoffText = nullptr;
    // Points at the first entry just to have a valid start; it is used only when cutoffText was
    // set, and by then the loop has chosen the matching entry.
    const auto* cutoff = &cutoffs[0];
    for (const auto& c : cutoffs)
      if (std::strcmp(arg, c.name) == 0) {
        target = &cutoffText;
        cutoff = &c;
      }
    for (const auto& option : valued)
      if (std::strcmp(arg, option.name) == 0) target = option.target;
    if (!target) return UsageError("unknown option", arg);
    // Each option that reaches this point takes a value, and the next argument is used as that
    // value even if it begins with dashes.
    if (i + 1 >= argc) return UsageError("missing value after", arg);
    *target = argv[++i];
    if (sizeText && !ParseSize(sizeText, options.width, options.height))
      return UsageError("--size takes WIDTHxHEIGHT, each 200 to 20000", sizeText);
    if (cutoffText && !ParseCutoff(cutoffText, cutoff->lowest, cutoff->highest, *cutoff->target))
      return UsageError("a cutoff takes a number in range (grain 0 to 1e6 um, permeability 0 to 1e12 mD, porosity 0 to 1)",
                        cutoffText);
  }
  // Without --net the rule already in the cutoffs stays in force.
  if (options.netRule && !NetRuleFromName(options.netRule, options.cutoffs.netRule))
    return UsageError("--net takes sand, permeability, porosity or all", options.netRule);
  // The defaults of BatchOptions pass these checks too, so they must stay in the lists.
  if (!IsOneOf(options.property, kProperties)) return UsageError("unknown property", options.property);
  if (!IsOneOf(options.layout, kLayouts)) return UsageError("unknown layout", options.layout);
  if (!IsOneOf(options.grid, kGrids)) return UsageError("unknown grid", options.grid);
  if (options.pictureFile && !IsPictureType(options.pictureFile))
    return UsageError("--picture takes a .png, .bmp, .tif, .emf or .svg file", options.pictureFile);
  return 1;
}
