// Sand bodies: net cells joined through shared edges of the corner-point
// grid. Cells are visited row by row (time line 1 upward), node by node;
// a net cell joins the net cell left of it in its row and the nearest
// non-empty cell below it in its column when that is net (empty cells
// between them are pinched out, as the decks' PINCH joins them). Labels
// are merged with a union-find, so only per-node state and one entry per
// label are kept.
//
// A section may be labelled in blocks of rows, each by its own labeller
// (on its own thread); JoinBlocks then joins the labels across the block
// boundaries, column by column, and gives the bodies of the whole section.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct SandBodyResult {
  int32_t bodies = 0;
  double largestBulk = 0;
  int32_t wellsConnected = 0;  // one body holds net cells at both well nodes
};

class SandBodyLabeller {
 public:
  SandBodyLabeller(int nx, int wellA, int wellB);
  void BeginRow() { left_ = -1; }
  void Empty() { left_ = -1; }  // no deposit: breaks the row, not the column
  void Gross(int n) {           // a non-net cell
    const size_t node = static_cast<size_t>(n);
    if (first_[node] == kNone) first_[node] = kNotNet;
    below_[node] = kNotNet;
    left_ = -1;
  }
  void Net(int n, double bulk);  // a net cell of that bulk volume
  // The bodies when this labeller saw the whole section.
  SandBodyResult Finish();

 private:
  friend SandBodyResult JoinBlocks(std::vector<SandBodyLabeller>& blocks);
  static constexpr int32_t kNone = -3;    // no cell with a deposit yet in this column
  static constexpr int32_t kNotNet = -1;  // the last cell with a deposit is not net

  int32_t Find(int32_t label) {
    while (parent_[static_cast<size_t>(label)] != label) {
      const int32_t up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(label)])];
      parent_[static_cast<size_t>(label)] = up;
      label = up;
    }
    return label;
  }
  int32_t Join(int32_t a, int32_t b);

  std::vector<int32_t> below_;  // per node: label of the last cell with a deposit, kNotNet, kNone
  std::vector<int32_t> first_;  // per node: label of the first such cell, kNotNet, kNone
  std::vector<int32_t> parent_;
  std::vector<double> bulk_;
  std::vector<int32_t> atWellA_, atWellB_;
  int32_t left_ = -1;
  int wellA_, wellB_;
};

// The bodies of blocks labelled bottom to top, in that order.
SandBodyResult JoinBlocks(std::vector<SandBodyLabeller>& blocks);
