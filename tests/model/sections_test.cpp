// Whole final sections of several parameter sets, array by array, bit for
// bit against the values the model gave before its time step and memory
// were made faster: the defaults, the off-default golden run, a steep
// shore, a gentle one whose steps form lagoons, and a wide shelf where
// most nodes lie beyond the wave base.
#include <cinttypes>
#include <cstdio>

#include "model/timestep.h"
#include "tests/model/model_fixture.h"

namespace {

struct SectionHashes {
  uint64_t frames, thickness, facies, classes, properties;
};

struct SectionCase {
  const char* name;
  void (*edit)(EditableParameters&);
  int lagoonSteps;  // steps with a lagoon, at least
  SectionHashes fma, sse2;
};

int gLagoonSteps = 0;
void CountLagoon(double, int16_t) {
  if (gLagoonNode != -1) ++gLagoonSteps;
}

SectionHashes HashSection() {
  const uint64_t start = 14695981039346656037ull;
  SectionHashes h{start, start, start, start, start};
  const size_t row = sizeof(double) * static_cast<size_t>(gParams.nx + 1);
  const size_t classes = sizeof(double) * static_cast<size_t>(nGrSz);
  for (int f = 0; f < gParams.nframes; ++f) {
    h.frames = Fnv1a(h.frames, gStratFrame[f], row);
    h.thickness = Fnv1a(h.thickness, gErosionThickness[f], row);
    h.facies = Fnv1a(h.facies, gFacies[f], static_cast<size_t>(gParams.nx + 1));
    for (int n = 0; n <= gParams.nx; ++n) h.classes = Fnv1a(h.classes, gThGrSz[f][n], classes);
    h.properties = Fnv1a(h.properties, gMedian[f], row);
    h.properties = Fnv1a(h.properties, gSorting[f], row);
    h.properties = Fnv1a(h.properties, gPoro[f], row);
    h.properties = Fnv1a(h.properties, gPerm[f], row);
  }
  return h;
}

void NoEdit(EditableParameters&) {}
void OffDefault(EditableParameters& e) {
  e.nx = 120;
  e.dx = 75;
  e.dt = 4000;
  e.dy = 0.4;
  e.wavelength_sl = 400000;
  e.phase_sl = 0.5;
  e.amplitude_sl = 6;
  e.wavelength_ss = 700000;
  e.phase_ss = 0.25;
  e.amplitude_ss = 0.02;
  e.minimum_ss = 0.03;
}
void Steep(EditableParameters& e) {
  e.nx = 80;
  e.dy = 2.0;
  e.h0 = 30;
  e.amplitude_sl = 8;
  e.minimum_ss = 0.05;
}
void Lagoons(EditableParameters& e) {
  e.nx = 400;
  e.dx = 40;
  e.dy = 0.12;
  e.h0 = 4;
  e.amplitude_sl = 9;
  e.wavelength_sl = 300000;
  e.amplitude_ss = 0.03;
  e.minimum_ss = 0.04;
}
void WideShelf(EditableParameters& e) {
  e.nx = 600;
  e.end_of_tms = 1500000;
}

const SectionCase kCases[] = {
    {"defaults", NoEdit, 0, {}, {}},
    {"off-default", OffDefault, 229, {}, {}},
    {"steep", Steep, 0, {}, {}},
    {"lagoons", Lagoons, 1, {}, {}},
    {"wide shelf", WideShelf, 0, {}, {}},
};

TEST_F(ModelTest, SectionsOfSeveralParameterSetsStayBitIdentical) {
  const LibmVariant variant = CurrentLibmVariant();
  if (variant == LibmVariant::Unknown) GTEST_SKIP() << "no values for glibc's FMA4 maths functions";
  for (const SectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetStartupModelDefaults();
    EditableParameters edit = EditableFromModel();
    c.edit(edit);
    ApplyEditable(edit);
    RunHooks hooks{};
    hooks.livePlotStep = CountLagoon;
    SetRunHooks(hooks);
    gLagoonSteps = 0;
    ASSERT_EQ(PrepareRun(), 1);
    ASSERT_EQ(WaveBaseTest(), 1);
    ASSERT_EQ(PrepareRun(), 1);
    SimulateRun();
    SetRunHooks(RunHooks{});
    ASSERT_TRUE(boxes_.boxes().empty());
    EXPECT_GE(gLagoonSteps, c.lagoonSteps);
    const SectionHashes h = HashSection();
    std::printf("%s: lagoon steps %d\n    {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64
                "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull},\n",
                c.name, gLagoonSteps, h.frames, h.thickness, h.facies, h.classes, h.properties);
    const SectionHashes& want = variant == LibmVariant::Fma ? c.fma : c.sse2;
    EXPECT_EQ(h.frames, want.frames);
    EXPECT_EQ(h.thickness, want.thickness);
    EXPECT_EQ(h.facies, want.facies);
    EXPECT_EQ(h.classes, want.classes);
    EXPECT_EQ(h.properties, want.properties);
  }
}

}  // namespace
