// The large variables of the NetCDF file (one value per cell, per time line
// or per step and node), written chunk by chunk into the datasets that the
// netCDF library defined. Each chunk is gathered from the model arrays,
// shuffled and deflated on worker threads and stored in order through
// HDF5's direct chunk write; a fixed amount of raw chunk bytes is in flight,
// so the memory used does not grow with the file.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

enum class BulkKind {
  Elevation,       // gStratFrame, rows are time lines 0 .. nframes - 1
  Thickness,       // gErosionThickness, rows are layers 1 .. nframes - 1
  Facies,          // gFacies (signed bytes)
  Median,          // gMedian, the fill value where the cell is empty
  Sorting,         // gSorting, likewise
  Porosity,        // gPoro, likewise
  Permeability,    // gPerm, likewise
  ClassThickness,  // gThGrSz, one value per class
  Erosion,         // the eroded depth of each step, rows are steps 1 ..
};

struct BulkVariable {
  const char* name;  // the netCDF variable
  BulkKind kind;
};

// Rows and nodes of one chunk for a section of rows x nodes values: whole
// classes, at most 512 rows and 128 nodes, so that one layer and one column
// both read a few megabytes at most.
struct ChunkShape {
  int rows, nodes;
};
ChunkShape SectionChunkShape(int rows, int nodes);

constexpr double kSectionFill = 9.9692099683868690e+36;  // netCDF's default double fill

// Writes every chunk of the variables into the netCDF-4 file at path, which
// define() creates, defines and closes while the first chunks are already
// being compressed. 1 on success; 0 when define() returned 0 (reason empty)
// or with reason set (the file is then incomplete).
int WriteBulkVariables(const char* path, const BulkVariable* variables, int count, ChunkShape shape,
                       const std::function<int()>& define, std::string& reason);

// Where the last WriteBulkVariables spent its time (seconds of the writing
// thread), for the benchmark.
struct BulkWriteStats {
  double define = 0;       // starting the workers and define()
  double waiting = 0;      // waiting for the next chunk to be compressed
  double writing = 0;      // storing chunks, handing their buffers back
  double hdf5 = 0;         // of that, inside HDF5's chunk write
  double packedBytes = 0;  // the chunks' compressed bytes
  double writerCpu = 0;    // CPU seconds of the writing thread while storing
  double workerCpu = 0;    // CPU seconds of all compressing threads
  int workers = 0;         // compressing threads
};
extern BulkWriteStats gBulkWriteStats;

// Shuffles n elements of size bytes each (the HDF5 shuffle filter: byte b
// of element e goes to b * n + e).
void ShuffleBytes(const unsigned char* in, unsigned char* out, size_t n, size_t size);
