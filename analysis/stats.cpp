// Weighted percentiles without sorting every value: a histogram of the
// weights over the leading bits of the values' bit patterns (monotone in
// the value) finds the bucket each percentile falls in; only the values of
// those buckets are sorted. Short lists are simply sorted.
#include "analysis/stats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kSortedUpTo = 1 << 16;  // values; fewer are sorted whole
constexpr int kBucketBits = 20;          // sign, exponent and 8 bits of the mantissa
constexpr double kLevels[3] = {0.1, 0.5, 0.9};

// The bit pattern of v as an unsigned key in the order of the values.
uint64_t OrderedBits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
}

size_t BucketOf(double v) { return static_cast<size_t>(OrderedBits(v) >> (64 - kBucketBits)); }

bool ByValue(const WeightedValue& a, const WeightedValue& b) { return a.value < b.value; }

// The value at which the running weight from `before` reaches target,
// walking the sorted items; the last item when rounding leaves it short.
double Walk(const std::vector<WeightedValue>& sorted, double before, double target) {
  size_t k = 0;
  while (k + 1 < sorted.size() && before + sorted[k].weight < target) before += sorted[k++].weight;
  return sorted[k].value;
}

void SortedPercentiles(std::vector<WeightedValue>& items, double total, double* out[3]) {
  std::sort(items.begin(), items.end(), ByValue);
  double cumulative = 0;
  size_t k = 0;
  for (int l = 0; l < 3; ++l) {
    const double target = kLevels[l] * total;
    while (k + 1 < items.size() && cumulative + items[k].weight < target) cumulative += items[k++].weight;
    *out[l] = items[k].value;
  }
}

void BucketPercentiles(const std::vector<WeightedValue>& items, double total, double* out[3]) {
  std::vector<double> weight(size_t{1} << kBucketBits, 0.0);
  for (const WeightedValue& v : items) weight[BucketOf(v.value)] += v.weight;
  size_t bucket[3];
  double before[3];
  double cumulative = 0;
  size_t b = 0, last = 0;
  for (int l = 0; l < 3; ++l) {
    const double target = kLevels[l] * total;
    while (b < weight.size() && !(weight[b] > 0 && cumulative + weight[b] >= target)) {
      if (weight[b] > 0) last = b;
      cumulative += weight[b++];
    }
    if (b == weight.size()) {  // rounding left the target beyond the sum: the last bucket
      b = last;
      cumulative -= weight[last];
    }
    bucket[l] = b;
    before[l] = cumulative;
  }
  std::vector<WeightedValue> inBucket[3];
  for (const WeightedValue& v : items) {
    const size_t k = BucketOf(v.value);
    for (int l = 0; l < 3; ++l)
      if (k == bucket[l] && (l == 0 || bucket[l] != bucket[l - 1])) inBucket[l].push_back(v);
  }
  for (int l = 0; l < 3; ++l) {
    const int home = (l > 0 && bucket[l] == bucket[l - 1]) ? (l > 1 && bucket[l - 1] == bucket[l - 2] ? 0 : l - 1) : l;
    if (home == l) std::sort(inBucket[l].begin(), inBucket[l].end(), ByValue);
    *out[l] = Walk(inBucket[home], before[l], kLevels[l] * total);
  }
}

}  // namespace

PropertyStats Statistics(WeightedValues& values) {
  PropertyStats s;
  std::vector<WeightedValue>& items = values.items;
  double total = 0, sum = 0;
  for (const WeightedValue& v : items) {
    total += v.weight;
    sum += v.value * v.weight;
  }
  if (items.empty() || !(total > 0)) return s;
  s.mean = sum / total;
  double* out[3] = {&s.p10, &s.p50, &s.p90};
  if (items.size() <= kSortedUpTo)
    SortedPercentiles(items, total, out);
  else
    BucketPercentiles(items, total, out);
  return s;
}
