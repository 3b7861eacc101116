/*
 * Labels net cells with a union-find as they arrive row by row, and combines labellers of
 * successive row blocks into one result. Net takes a cell's label from its neighbours below and to
 * the left, joining the two when they differ; bulk volume is kept at the roots. JoinBlocks appends
 * the later blocks' labels to the first block's, joins them column by column at each boundary, and
 * reads the bodies and the well connection from the final roots. It moves the first labeller out,
 * and Finish moves its own, so neither is for further labelling.
 */
#include "analysis/sandbodies.h"

#include <algorithm>

SandBodyLabeller::SandBodyLabeller(int nx, int wellA, int wellB)
    : below_(static_cast<size_t>(nx + 1), kNone),
      first_(static_cast<size_t>(nx + 1), kNone),
      wellA_(wellA),
      wellB_(wellB) {}

// Joins the bodies of two roots; the smaller label stays the root.
int32_t SandBodyLabeller::Join(int32_t a, int32_t b) {
  // Both arguments must be roots. Without this return, equal roots would have their volume doubled
  // and then zeroed.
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
  // May stop being a root after later joins, so JoinBlocks passes it through Find.
  if (first_[node] == kNone) first_[node] = label;
  below_[node] = label;
  left_ = label;
  if (n == wellA_) atWellA_.push_back(label);
  if (n == wellB_) atWellB_.push_back(label);
}

SandBodyResult SandBodyLabeller::Finish() {
  std::vector<SandBodyLabeller> one;
  one.push_back(std::move(*this));
  return JoinBlocks(one);
}

SandBodyResult JoinBlocks(std::vector<SandBodyLabeller>& blocks) {
  SandBodyResult r;
  if (blocks.empty()) return r;
  // One labeller over the labels of all blocks, each block's shifted.
  SandBodyLabeller all = std::move(blocks[0]);
  const size_t nodes = all.below_.size();
  std::vector<int32_t> carry(all.below_);  // the state below the next block, per node
  for (size_t b = 1; b < blocks.size(); ++b) {
    SandBodyLabeller& block = blocks[b];
    // With 5 labels gathered so far, label 2 of this block becomes 7.
    const int32_t offset = static_cast<int32_t>(all.parent_.size());
    for (size_t i = 0; i < block.parent_.size(); ++i) {
      all.parent_.push_back(block.parent_[i] + offset);
      all.bulk_.push_back(block.bulk_[i]);
    }
    for (int32_t label : block.atWellA_) all.atWellA_.push_back(label + offset);
    for (int32_t label : block.atWellB_) all.atWellB_.push_back(label + offset);
    for (size_t n = 0; n < nodes; ++n) {
      const int32_t first = block.first_[n];
      if (first == SandBodyLabeller::kNone) continue;  // the column passes through the block
      if (first >= 0 && carry[n] >= 0) all.Join(all.Find(carry[n]), all.Find(first + offset));
      const int32_t top = block.below_[n];
      carry[n] = top >= 0 ? top + offset : SandBodyLabeller::kNotNet;
    }
  }
  for (size_t i = 0; i < all.parent_.size(); ++i) {
    if (all.parent_[i] != static_cast<int32_t>(i)) continue;
    ++r.bodies;
    r.largestBulk = std::max(r.largestBulk, all.bulk_[i]);
  }
  // Roots are final only after all joins; sorting them then allows the binary search.
  for (int32_t& label : all.atWellA_) label = all.Find(label);
  std::sort(all.atWellA_.begin(), all.atWellA_.end());
  for (int32_t label : all.atWellB_)
    if (std::binary_search(all.atWellA_.begin(), all.atWellA_.end(), all.Find(label))) r.wellsConnected = 1;
  return r;
}
