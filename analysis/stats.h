// Weighted mean and percentiles of cell values.
#pragma once
#include <vector>

#include "analysis/summary.h"

struct WeightedValue {
  double value, weight;
};

struct WeightedValues {
  std::vector<WeightedValue> items;
  void Add(double value, double weight) { items.push_back({value, weight}); }
};

// Mean weighted by the weights; Pn the smallest value at or below which n %
// of the total weight lies. All zero without values. Reorders the items.
PropertyStats Statistics(WeightedValues& values);
