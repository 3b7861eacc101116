#include "analysis/stats.h"

#include <algorithm>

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
  std::sort(items.begin(), items.end(),
            [](const WeightedValue& a, const WeightedValue& b) { return a.value < b.value; });
  const double levels[3] = {0.1, 0.5, 0.9};
  double* out[3] = {&s.p10, &s.p50, &s.p90};
  double cumulative = 0;
  size_t k = 0;
  for (int l = 0; l < 3; ++l) {
    const double target = levels[l] * total;
    while (k + 1 < items.size() && cumulative + items[k].weight < target) cumulative += items[k++].weight;
    *out[l] = items[k].value;
  }
  return s;
}
