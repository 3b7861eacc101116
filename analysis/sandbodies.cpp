#include "analysis/sandbodies.h"

#include <algorithm>

SandBodyLabeller::SandBodyLabeller(int nx, int wellA, int wellB)
    : below_(static_cast<size_t>(nx + 1), -1), wellA_(wellA), wellB_(wellB) {}

// Joins the bodies of two roots; the smaller label stays the root.
int32_t SandBodyLabeller::Join(int32_t a, int32_t b) {
  if (a == b) return a;
  if (b < a) std::swap(a, b);
  parent_[static_cast<size_t>(b)] = a;
  bulk_[static_cast<size_t>(a)] += bulk_[static_cast<size_t>(b)];
  bulk_[static_cast<size_t>(b)] = 0;
  return a;
}

void SandBodyLabeller::Net(int n, double bulk) {
  const size_t node = static_cast<size_t>(n);
  int32_t label = below_[node] >= 0 ? Find(below_[node]) : -1;
  if (left_ >= 0) {
    const int32_t left = Find(left_);
    label = label >= 0 ? Join(label, left) : left;
  }
  if (label < 0) {
    label = static_cast<int32_t>(parent_.size());
    parent_.push_back(label);
    bulk_.push_back(0.0);
  }
  bulk_[static_cast<size_t>(label)] += bulk;
  below_[node] = label;
  left_ = label;
  if (n == wellA_) atWellA_.push_back(label);
  if (n == wellB_) atWellB_.push_back(label);
}

SandBodyResult SandBodyLabeller::Finish() {
  SandBodyResult r;
  for (size_t i = 0; i < parent_.size(); ++i) {
    if (parent_[i] != static_cast<int32_t>(i)) continue;
    ++r.bodies;
    r.largestBulk = std::max(r.largestBulk, bulk_[i]);
  }
  for (int32_t& label : atWellA_) label = Find(label);
  std::sort(atWellA_.begin(), atWellA_.end());
  for (int32_t label : atWellB_)
    if (std::binary_search(atWellA_.begin(), atWellA_.end(), Find(label))) r.wellsConnected = 1;
  return r;
}
