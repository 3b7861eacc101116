// Weighted mean and percentiles: long lists (taken through the bucket
// histogram) against a plain sort and walk, for spread, clustered and
// tied values; short lists and the empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/stats.h"

namespace {

// Reference percentile: walks the values in ascending order and returns the first at which the
// summed weight reaches level * total. For values 1, 2, 3 with weights 1, 8, 1, level 0.5 needs 5:
// the first gives 1, the second 9, so the result is 2. The k + 1 bound stops at the last item if
// rounding leaves the sum short. The list must not be empty.
double SortedPercentile(std::vector<WeightedValue> items, double level) {
  std::sort(items.begin(), items.end(), [](const WeightedValue& a, const WeightedValue& b) { return a.value < b.value; });
  double total = 0;
  for (const WeightedValue& v : items) total += v.weight;
  double below = 0;
  size_t k = 0;
  while (k + 1 < items.size() && below + items[k].weight < level * total) below += items[k++].weight;
  return items[k].value;
}

TEST(WeightedStatistics, LongListsGiveTheValuesOfASortAndWalk) {
  // A fixed seed gives the same lists on every run.
  std::mt19937_64 random(2002);
  struct Case {
    const char* name;
    double (*value)(std::mt19937_64&);
  } const cases[] = {
      {"porosities", [](std::mt19937_64& r) { return 0.27 + 0.17 * std::uniform_real_distribution<>(0, 1)(r); }},
      {"permeabilities over decades",
       [](std::mt19937_64& r) { return std::pow(10.0, std::uniform_real_distribution<>(-6, 9)(r)); }},
      {"one narrow cluster", [](std::mt19937_64& r) { return 0.3375 + 1e-9 * std::uniform_real_distribution<>(0, 1)(r); }},
      {"few distinct values", [](std::mt19937_64& r) { return 0.3 + 0.01 * static_cast<double>(r() % 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WeightedValues values;
    for (int i = 0; i < 200000; ++i) values.Add(c.value(random), 0.5 + std::uniform_real_distribution<>(0, 50)(random));
    // Copied before Statistics gets the list, so the reference doesn't depend on what that call
    // does to it.
    const std::vector<WeightedValue> copy = values.items;
    double total = 0, sum = 0;
    for (const WeightedValue& v : copy) {
      total += v.weight;
      sum += v.value * v.weight;
    }
    const PropertyStats s = Statistics(values);
    // Compared exactly, because a percentile is one of the listed values and not an interpolation;
    // only the mean is given rounding room.
    EXPECT_EQ(s.p10, SortedPercentile(copy, 0.1));
    EXPECT_EQ(s.p50, SortedPercentile(copy, 0.5));
    EXPECT_EQ(s.p90, SortedPercentile(copy, 0.9));
    EXPECT_DOUBLE_EQ(s.mean, sum / total);
  }
}

TEST(WeightedStatistics, ShortAndEmptyLists) {
  WeightedValues none;
  const PropertyStats zero = Statistics(none);
  EXPECT_EQ(zero.mean, 0.0);
  EXPECT_EQ(zero.p90, 0.0);
  WeightedValues three;
  three.Add(3.0, 1.0);
  three.Add(1.0, 1.0);
  three.Add(2.0, 8.0);  // 80 % of the weight
  const PropertyStats s = Statistics(three);
  // The total weight is 10, so p10 needs 1, which the value 1.0 just reaches; p90 needs 9, which 1
  // + 8 just reaches at 2.0. Both check that meeting the level exactly is enough.
  EXPECT_EQ(s.p10, 1.0);
  EXPECT_EQ(s.p50, 2.0);
  EXPECT_EQ(s.p90, 2.0);
  EXPECT_DOUBLE_EQ(s.mean, 2.0);
}

}  // namespace
