// Sand bodies: net cells joined through shared edges of the corner-point
// grid. Cells are visited row by row (time line 1 upward), node by node;
// a net cell joins the net cell left of it in its row and the nearest
// non-empty cell below it in its column when that is net (empty cells
// between them are pinched out, as the decks' PINCH joins them). Labels
// are merged with a union-find, so only per-node state and one entry per
// label are kept.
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
    below_[static_cast<size_t>(n)] = -1;
    left_ = -1;
  }
  void Net(int n, double bulk);  // a net cell of that bulk volume
  SandBodyResult Finish();

 private:
  int32_t Find(int32_t label) {
    while (parent_[static_cast<size_t>(label)] != label) {
      const int32_t up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(label)])];
      parent_[static_cast<size_t>(label)] = up;
      label = up;
    }
    return label;
  }
  int32_t Join(int32_t a, int32_t b);

  std::vector<int32_t> below_;  // per node: label of the last non-empty cell, -1 if not net
  std::vector<int32_t> parent_;
  std::vector<double> bulk_;
  std::vector<int32_t> atWellA_, atWellB_;
  int32_t left_ = -1;
  int wellA_, wellB_;
};
