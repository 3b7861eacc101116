// The sample: Latin hypercube, full grid or an explicit table. Every number
// comes from a counter-based generator keyed by the seed, the parameter's
// name and a counter, so member i's values never depend on how many
// processes run the ensemble or in which order.
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "ensemble/plan.h"

namespace {

// splitmix64's finaliser: a bijective mix of 64 bits.
uint64_t Mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The stream of a parameter: FNV-1a of its name, so that adding or
// reordering parameters leaves the others' values alone.
uint64_t StreamOf(const char* name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char* c = name; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001b3ull;
  return h;
}

constexpr uint64_t kPermutationStream = 0x5045524d5554ull;  // "PERMUT"
constexpr uint64_t kPositionStream = 0x504f534954ull;       // "POSIT"

// The strata of one parameter: a permutation of 0 .. n-1 (Fisher-Yates),
// drawn from the seed and the parameter alone.
std::vector<int64_t> StrataPermutation(uint64_t seed, uint64_t stream, int64_t n) {
  std::vector<int64_t> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), int64_t{0});
  for (int64_t k = n - 1; k > 0; --k) {
    const double u = UniformFromCounter(seed, stream ^ kPermutationStream, static_cast<uint64_t>(k));
    int64_t j = static_cast<int64_t>(u * static_cast<double>(k + 1));
    if (j > k) j = k;
    std::swap(perm[static_cast<size_t>(k)], perm[static_cast<size_t>(j)]);
  }
  return perm;
}

// A value of p for u in [0, 1): a list entry, an integer of the range
// (min .. max, each equally likely) or a real of the range.
double ValueAt(const VariedParameter& p, double u) {
  if (!p.values.empty()) {
    size_t k = static_cast<size_t>(u * static_cast<double>(p.values.size()));
    if (k >= p.values.size()) k = p.values.size() - 1;
    return p.values[k];
  }
  if (VariedParameters()[static_cast<size_t>(p.info)].isInteger) {
    const double v = p.min + std::floor(u * (p.max - p.min + 1));
    return v > p.max ? p.max : v;
  }
  return p.min + u * (p.max - p.min);
}

double GridValue(const VariedParameter& p, int64_t level) {
  if (!p.values.empty()) return p.values[static_cast<size_t>(level)];
  if (p.levels < 2) return p.min;
  const double v = p.min + (p.max - p.min) * static_cast<double>(level) / (p.levels - 1);
  return VariedParameters()[static_cast<size_t>(p.info)].isInteger ? std::round(v) : v;
}

int64_t GridLevels(const VariedParameter& p) {
  return p.values.empty() ? p.levels : static_cast<int64_t>(p.values.size());
}

std::vector<double> GridMember(const EnsemblePlan& plan, int64_t member) {
  std::vector<double> values(plan.parameters.size());
  int64_t rest = member;  // the last parameter varies fastest
  for (size_t k = plan.parameters.size(); k-- > 0;) {
    const int64_t levels = GridLevels(plan.parameters[k]);
    values[k] = GridValue(plan.parameters[k], rest % levels);
    rest /= levels;
  }
  return values;
}

}  // namespace

double UniformFromCounter(uint64_t seed, uint64_t stream, uint64_t counter) {
  const uint64_t bits = Mix(Mix(Mix(seed) ^ stream) ^ counter);
  return static_cast<double>(bits >> 11) * 0x1.0p-53;  // 53 bits: exactly representable
}

std::vector<std::vector<double>> SampleMembers(const EnsemblePlan& plan) {
  const int64_t n = plan.members;
  std::vector<std::vector<double>> sample(static_cast<size_t>(n));
  if (plan.sampling == SamplingTable) {
    for (int64_t i = 0; i < n; ++i) sample[static_cast<size_t>(i)] = plan.table[static_cast<size_t>(i)];
    return sample;
  }
  if (plan.sampling == SamplingGrid) {
    for (int64_t i = 0; i < n; ++i) sample[static_cast<size_t>(i)] = GridMember(plan, i);
    return sample;
  }
  // Latin hypercube: the range of each parameter cut into n equal strata;
  // member i lies in stratum perm[i], at a random place inside it.
  for (auto& row : sample) row.resize(plan.parameters.size());
  for (size_t k = 0; k < plan.parameters.size(); ++k) {
    const VariedParameter& p = plan.parameters[k];
    const uint64_t stream = StreamOf(VariedParameters()[static_cast<size_t>(p.info)].name);
    const std::vector<int64_t> perm = StrataPermutation(plan.seed, stream, n);
    for (int64_t i = 0; i < n; ++i) {
      const double r = UniformFromCounter(plan.seed, stream ^ kPositionStream, static_cast<uint64_t>(i));
      double u = (static_cast<double>(perm[static_cast<size_t>(i)]) + r) / static_cast<double>(n);
      if (u >= 1.0) u = std::nextafter(1.0, 0.0);
      sample[static_cast<size_t>(i)][k] = ValueAt(p, u);
    }
  }
  return sample;
}

std::vector<double> MemberValues(const EnsemblePlan& plan, int64_t member) {
  if (plan.sampling == SamplingGrid) return GridMember(plan, member);
  if (plan.sampling == SamplingTable) return plan.table[static_cast<size_t>(member)];
  return SampleMembers(plan)[static_cast<size_t>(member)];
}
