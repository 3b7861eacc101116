// The chunk layout of the NetCDF file's large variables: the shuffle is
// HDF5's (byte b of element e at b * n + e) for every length, and chunks are
// at most 512 rows by 128 nodes, split evenly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sectiondata/chunkwriter.h"

namespace {

TEST(SectionChunks, ShuffleIsHdf5sForAnyLength) {
  for (size_t size : {size_t{1}, size_t{8}})
    for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{126}, size_t{630}}) {
      std::vector<unsigned char> in(n * size), out(n * size);
      for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i * 37 + 11);
      ShuffleBytes(in.data(), out.data(), n, size);
      for (size_t e = 0; e < n; ++e)
        for (size_t b = 0; b < size; ++b)
          ASSERT_EQ(out[b * n + e], in[e * size + b]) << "size " << size << ", n " << n << ", element " << e;
    }
}

TEST(SectionChunks, ShapeIsEvenAndBounded) {
  const struct {
    int rows, nodes, chunkRows, chunkNodes;
  } cases[] = {
      {400, 101, 400, 101},      // the default run: one chunk
      {20000, 2001, 500, 126},   // the large run: 40 x 16 chunks, hardly padded
      {513, 129, 257, 65},       // just past the bounds: two even halves
      {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    const ChunkShape shape = SectionChunkShape(c.rows, c.nodes);
    EXPECT_EQ(shape.rows, c.chunkRows) << c.rows;
    EXPECT_EQ(shape.nodes, c.chunkNodes) << c.nodes;
  }
}

}  // namespace
