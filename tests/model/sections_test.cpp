// Whole final sections of several parameter sets, array by array, bit for
// bit against the values the model gave before its time step and memory
// were made faster (and the node work arrays as every step left them):
// the defaults, the off-default golden run, a steep
// shore, a gentle one whose steps form lagoons, a wide shelf where
// most nodes lie beyond the wave base, a wave base so shallow that nodes
// beyond it still feel the bypass, one above sea level, and a grid that
// ends above the wave base. The time step's four-lane and two-lane code
// must both give these values.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/steprecord.h"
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
  bool waveBaseTest = true;  // false: a grid the wave-base test would refuse, run as it is
};

// After every step: count the lagoon steps, hash the node work arrays as
// the step left them and count the steps whose recorded shoreline differs
// from a search over every node (the record's search starts where the
// step's seaward pass saw only drowned nodes beyond).
int gLagoonSteps = 0;
uint64_t gStepNodes = 0;
int gShorelinesAmiss = 0;
void EveryStep(double, int16_t) {
  if (gLagoonNode != -1) ++gLagoonSteps;
  const StepRecord& r = gStepRecord;
  const double searched = ShorelinePosition(gTopo, gParams.nx, gParams.dx, gSeaLevel);
  if (r.steps > 0 && std::memcmp(&r.shoreline[static_cast<size_t>(r.steps)], &searched, sizeof searched) != 0)
    ++gShorelinesAmiss;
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
// (wavebase is no editable parameter; SetStartupModelDefaults restores it.)
void ShallowWaveBase(EditableParameters& e) {
  e.end_of_tms = 600000;
  wavebase = 1.0;
}
void WaveBaseAboveSea(EditableParameters& e) {
  e.end_of_tms = 400000;
  wavebase = -0.5;
}
void ShortGrid(EditableParameters& e) {
  e.nx = 70;
  e.end_of_tms = 600000;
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
    {"shallow wave base", ShallowWaveBase, 92,
     {0x61f824ecb909aec9ull, 0xe27667dc35ffc381ull, 0x750f36a60283c404ull, 0x2154abe8464cccd1ull, 0x059c1729e75b5643ull,
      0xe7e3d2f9d1c3dbe8ull},
     {0x61f824ecb909aec9ull, 0xe27667dc35ffc381ull, 0x750f36a60283c404ull, 0x2154abe8464cccd1ull, 0x4949c79266febe06ull,
      0xe7e3d2f9d1c3dbe8ull}},
    {"wave base above sea level", WaveBaseAboveSea, 12,
     {0x57ef08df60984ce9ull, 0x6e2b28a653157334ull, 0xb758377472459320ull, 0xb11e38436756bf66ull, 0x31b1cf36eafa15faull,
      0x2c768575ab060a19ull},
     {0x57ef08df60984ce9ull, 0x6e2b28a653157334ull, 0xb758377472459320ull, 0xb11e38436756bf66ull, 0xd424bdec128e73cfull,
      0x2c768575ab060a19ull}},
    {"grid ending above the wave base", ShortGrid, 52,
     {0xdacd76c0fe7a9a91ull, 0x5ac1fe4164a9d817ull, 0xab5b763f222f9bdeull, 0xc50ebce571629aa1ull, 0xc9cdbc860e30ae5full,
      0xec38fe3b9de89be3ull},
     {0xdacd76c0fe7a9a91ull, 0x5ac1fe4164a9d817ull, 0xab5b763f222f9bdeull, 0xc50ebce571629aa1ull, 0x4ceee31d6d0f9af6ull,
      0x4230aa5187d49143ull},
     false},
};

// The property pass row-wise and by columns, the time step in four lanes
// (where the processor has them) and in two: the same values.
struct Pass {
  const char* name;
  bool rowWise, wide;
};
const Pass kPasses[] = {{"row-wise property pass, four-lane step", true, true},
                        {"row-wise property pass, two-lane step", true, false},
                        {"column pass, four-lane step", false, true}};

TEST_F(ModelTest, SectionsOfSeveralParameterSetsStayBitIdentical) {
  const LibmVariant variant = CurrentLibmVariant();
  if (variant == LibmVariant::Unknown) GTEST_SKIP() << "no values for glibc's FMA4 maths functions";
  for (const Pass& pass : kPasses)
  for (const SectionCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ", " + pass.name);
    if (pass.rowWise)
      SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
    else
      SetRowPropertyPasses(nullptr, nullptr);
    UseWideTimeStep(pass.wide ? 1 : 0);
    SetStartupModelDefaults();
    EditableParameters edit = EditableFromModel();
    c.edit(edit);
    ApplyEditable(edit);
    RunHooks hooks{};
    hooks.livePlotStep = EveryStep;
    SetRunHooks(hooks);
    gLagoonSteps = 0;
    gShorelinesAmiss = 0;
    gStepNodes = 14695981039346656037ull;
    ASSERT_EQ(PrepareRun(), 1);
    if (c.waveBaseTest) {
      ASSERT_EQ(WaveBaseTest(), 1);
      ASSERT_EQ(PrepareRun(), 1);
    }
    SimulateRun();
    SetRunHooks(RunHooks{});
    ASSERT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(gLagoonSteps, c.lagoonSteps);
    EXPECT_EQ(gShorelinesAmiss, 0);
    EXPECT_EQ(gStepRecord.steps, gParams.nframes - 1);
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
  UseWideTimeStep(1);
  SetRowPropertyPasses(ComputeRowsProperties, CompleteEmptyCells);
}

// Steps that do not follow one another on one preparation (as tests and
// tools may call them): the defaults' steps 1 .. 120, steps 60 .. 100 again
// onto the layers they built, then steps 121 .. 130. The node work arrays
// after every step and the layers at the end, bit for bit against the
// model before its time step was made faster, in four lanes and in two.
TEST_F(ModelTest, StepsThatDoNotFollowOneAnotherStayBitIdentical) {
  const LibmVariant variant = CurrentLibmVariant();
  if (variant == LibmVariant::Unknown) GTEST_SKIP() << "no values for glibc's FMA4 maths functions";
  struct Steps {
    int first, last;
  };
  const Steps kSteps[] = {{1, 120}, {60, 100}, {121, 130}};
  const uint64_t kWant[2][2] = {{0xf5806d3f625ef3f3ull, 0xbc0b66cebbfa2e6aull},   // {nodes, layers}: FMA
                                 {0xcb10416ce0c3b4aeull, 0xfe0a46b89d94a47aull}};  // SSE2
  for (int wide = 1; wide >= 0; --wide) {
    SCOPED_TRACE(wide ? "four-lane step" : "two-lane step");
    UseWideTimeStep(wide);
    SetStartupModelDefaults();
    ASSERT_EQ(PrepareRun(), 1);
    ComputeTransportLengths();
    gStepNodes = 14695981039346656037ull;
    for (const Steps& steps : kSteps)
      for (int j = steps.first; j <= steps.last; ++j) {
        gTimePassed = j * gParams.dt;
        AdvanceTimeStep(static_cast<int16_t>(j));
        EveryStep(0, 0);
      }
    uint64_t layers = 14695981039346656037ull;
    const size_t row = sizeof(double) * static_cast<size_t>(gParams.nx + 1);
    for (int f = 0; f <= 130; ++f) {
      layers = Fnv1a(layers, gErosionThickness[f], row);
      layers = Fnv1a(layers, gFacies[f], static_cast<size_t>(gParams.nx + 1));
      layers = Fnv1a(layers, gThGrSz[f][0], row * static_cast<size_t>(nGrSz));
    }
    std::printf("steps out of order: {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull}\n", gStepNodes, layers);
    const uint64_t* want = kWant[variant == LibmVariant::Fma ? 0 : 1];
    EXPECT_EQ(gStepNodes, want[0]);
    EXPECT_EQ(layers, want[1]);
  }
  UseWideTimeStep(1);
}

}  // namespace
