// Whole final sections of several parameter sets, array by array, bit for
// bit against the values the model gave before its time step and memory
// were made faster (and the node work arrays as every step left them):
// the defaults, the off-default golden run, a steep
// shore, a gentle one whose steps form lagoons, and a wide shelf where
// most nodes lie beyond the wave base.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "model/timestep.h"
#include "tests/model/model_fixture.h"

namespace {

struct SectionHashes {
  uint64_t frames, thickness, facies, classes, properties;
  uint64_t nodes;  // the node work arrays as every step left them
};

struct SectionCase {
  const char* name;
  void (*edit)(EditableParameters&);
  int lagoonSteps;  // steps with a lagoon
  SectionHashes fma, sse2;
};

// After every step: count the lagoon steps and hash the node work arrays
// as the step left them.
int gLagoonSteps = 0;
uint64_t gStepNodes = 0;
void EveryStep(double, int16_t) {
  if (gLagoonNode != -1) ++gLagoonSteps;
  const size_t nodes = static_cast<size_t>(gParams.nx) + 2;
  const size_t classes = static_cast<size_t>(nGrSz);
  for (const double* a : {gTopo, gdH, gVel, gSedDetachAll}) gStepNodes = Fnv1a(gStepNodes, a, sizeof(double) * nodes);
  for (double* const* table : {gSedDetach, gSedFlux})
    gStepNodes = Fnv1a(gStepNodes, table[0], sizeof(double) * classes * nodes);
}

SectionHashes HashSection() {
  const uint64_t start = 14695981039346656037ull;
  SectionHashes h{start, start, start, start, start, start};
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
  h.nodes = gStepNodes;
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
    {"defaults", NoEdit, 160,
     {0x10cf582b46b6047full, 0x4104a46e3d0ef4e6ull, 0xad45909ddd39aa27ull, 0x96b4d97dbb6094b8ull, 0xb837b7824eed725dull,
      0xed30a1def8f693b8ull},
     {0x6cc56eb4794250c1ull, 0x3c08c9ee77599ad8ull, 0xad45909ddd39aa27ull, 0x4f410791097ed869ull, 0xc1cfccc17ab7ae32ull,
      0xe0b6824011b1b00dull}},
    {"off-default", OffDefault, 229,
     {0x935a9e1cf8aee815ull, 0x58f9fdc569ca8927ull, 0x257384697d9880f9ull, 0xef4b511fa1bf2116ull, 0x1096050e697e06a9ull,
      0x55fcc7cd77a6c6ccull},
     {0x18b8dcb51b9c08efull, 0x459710f24e459d8aull, 0x257384697d9880f9ull, 0x42f76859883e7317ull, 0x1dcfdef15afddb38ull,
      0xab3e887da5434b66ull}},
    {"steep", Steep, 139,
     {0x0acf71c54ec5b1ccull, 0xb1fffbe9ce8a830eull, 0x52f8027f8cc1a559ull, 0x2a19ff3e0d74a44eull, 0x3f2c218edc206b6cull,
      0x5f91da1d15f5e157ull},
     {0x0acf71c54ec5b1ccull, 0xb1fffbe9ce8a830eull, 0x52f8027f8cc1a559ull, 0x2a19ff3e0d74a44eull, 0x537c6c68d3b19681ull,
      0x5cf010730301da19ull}},
    {"lagoons", Lagoons, 239,
     {0x018e57b2bb4633f6ull, 0x7f0e7ce76e1858a7ull, 0x6b107f3d0db06b81ull, 0x45f9e626f311a01aull, 0x8b6742e45677f6cfull,
      0x7bb0be0b6e9a74e4ull},
     {0x018e57b2bb4633f6ull, 0xa037e6c81d130cbcull, 0x6b107f3d0db06b81ull, 0xf8c44840d8087de4ull, 0x7bf755d5437878f3ull,
      0xc8ee00616bb2ea8dull}},
    {"wide shelf", WideShelf, 129,
     {0x900d17205bca02a0ull, 0xc2c49a21ebdd1394ull, 0x2153c691c45888f5ull, 0x773b3ce472785eacull, 0x3d5bea6a6ee8c6efull,
      0x962fdda1ba40ae58ull},
     {0x631bd809adb9da75ull, 0x9f42a0b46674b70cull, 0x2153c691c45888f5ull, 0xbc455620aff0f35cull, 0xb19c7c0ac5c2ec96ull,
      0xd43a2f3c363f52afull}},
};

TEST_F(ModelTest, SectionsOfSeveralParameterSetsStayBitIdentical) {
  const LibmVariant variant = CurrentLibmVariant();
  if (variant == LibmVariant::Unknown) GTEST_SKIP() << "no values for glibc's FMA4 maths functions";
  // The row-wise property pass, then the column pass: the same values.
  for (int rowWise = 1; rowWise >= 0; --rowWise)
  for (const SectionCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (rowWise ? ", row-wise property pass" : ", column pass"));
    if (rowWise)
      SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
    else
      SetRowPropertyPasses(nullptr, nullptr);
    SetStartupModelDefaults();
    EditableParameters edit = EditableFromModel();
    c.edit(edit);
    ApplyEditable(edit);
    RunHooks hooks{};
    hooks.livePlotStep = EveryStep;
    SetRunHooks(hooks);
    gLagoonSteps = 0;
    gStepNodes = 14695981039346656037ull;
    ASSERT_EQ(PrepareRun(), 1);
    ASSERT_EQ(WaveBaseTest(), 1);
    ASSERT_EQ(PrepareRun(), 1);
    SimulateRun();
    SetRunHooks(RunHooks{});
    ASSERT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(gLagoonSteps, c.lagoonSteps);
    const SectionHashes h = HashSection();
    std::printf("%s: lagoon steps %d\n    {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64
                "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull},\n",
                c.name, gLagoonSteps, h.frames, h.thickness, h.facies, h.classes, h.properties, h.nodes);
    const SectionHashes& want = variant == LibmVariant::Fma ? c.fma : c.sse2;
    EXPECT_EQ(h.frames, want.frames);
    EXPECT_EQ(h.thickness, want.thickness);
    EXPECT_EQ(h.facies, want.facies);
    EXPECT_EQ(h.classes, want.classes);
    EXPECT_EQ(h.properties, want.properties);
    EXPECT_EQ(h.nodes, want.nodes);
  }
  SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
}

}  // namespace
