#include "sectiondata/chunkwriter.h"

#include <fcntl.h>
#include <hdf5.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "model/parameters.h"
#include "model/state.h"
#include "model/steprecord.h"
#include "properties/properties.h"

namespace {

constexpr int kDeflateLevel = 1;  // the level the file's filter records
constexpr unsigned kMaxThreads = 16;
constexpr double kNoiseBits = 6.0;  // bits per byte above which a lane is stored

struct Geometry {
  int layers;       // nframes - 1
  int nodes;        // nx + 1
  int classes;      // nGrSz
  ChunkShape shape;
  int nodeChunks;   // chunks across the nodes
};

// CellIsEmpty from the porosity alone, one value read instead of the
// classes: the property pass gives an empty cell porosity 0 and every mix
// at least about 0.27.
int PropertiesEmpty(int f, int n) { return gPoro[f][n] == 0; }

// Transposes the 8 x 8 bytes of eight words: afterwards byte e of word b is
// what byte b of word e was.
void TransposeBytes8(uint64_t x[8]) {
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = ((x[i] >> 32) ^ x[i + 4]) & 0x00000000FFFFFFFFull;
    x[i] ^= t << 32;
    x[i + 4] ^= t;
  }
  for (int i : {0, 1, 4, 5}) {
    const uint64_t t = ((x[i] >> 16) ^ x[i + 2]) & 0x0000FFFF0000FFFFull;
    x[i] ^= t << 16;
    x[i + 2] ^= t;
  }
  for (int i : {0, 2, 4, 6}) {
    const uint64_t t = ((x[i] >> 8) ^ x[i + 1]) & 0x00FF00FF00FF00FFull;
    x[i] ^= t << 8;
    x[i + 1] ^= t;
  }
}

// Spreads n elements of size bytes over the lanes of a shuffled block of
// count elements: byte b of element e goes to lanes[b * count + e].
void ShuffleInto(const unsigned char* in, size_t n, size_t size, unsigned char* lanes, size_t count) {
  size_t e = 0;
  if (size == 8) {  // doubles: eight at a time, one word per lane
    for (; e + 8 <= n; e += 8) {
      uint64_t x[8];
      std::memcpy(x, in + 8 * e, sizeof x);
      TransposeBytes8(x);
      for (size_t b = 0; b < 8; ++b) std::memcpy(lanes + b * count + e, &x[b], 8);
    }
  }
  for (; e < n; ++e)
    for (size_t b = 0; b < size; ++b) lanes[b * count + e] = in[e * size + b];
}

int Rows(BulkKind kind, const Geometry& g) { return kind == BulkKind::Elevation ? g.layers + 1 : g.layers; }
int FirstRow(BulkKind kind) { return kind == BulkKind::Elevation ? 0 : 1; }
int Classes(BulkKind kind, const Geometry& g) { return kind == BulkKind::ClassThickness ? g.classes : 1; }
size_t ElementSize(BulkKind kind) { return kind == BulkKind::Facies ? 1 : sizeof(double); }
int RowChunks(BulkKind kind, const Geometry& g) { return (Rows(kind, g) + g.shape.rows - 1) / g.shape.rows; }

// 1 when a lane of shuffled bytes is mostly noise (the low bytes of the
// mantissas, with a fifth or so of zeros at most): deflate would spend much
// time on it for a small gain, so it is stored.
int LaneIsNoise(const unsigned char* lane, size_t n) {
  // A sample of every 8th byte tells noise from structure well enough.
  const size_t step = n >= 4096 ? 8 : 1;
  uint32_t histogram[256] = {};
  size_t samples = 0;
  for (size_t i = 0; i < n; i += step, ++samples) ++histogram[lane[i]];
  double bits = 0;
  for (uint32_t h : histogram)
    if (h) {
      const double p = static_cast<double>(h) / static_cast<double>(samples);
      bits -= p * std::log2(p);
    }
  return bits > kNoiseBits;
}

// One zlib stream of the shuffled chunk, lane by lane: lanes of noise go in
// as stored blocks (level 0), the others deflated at level 1. The size of
// the stream, or 0 when zlib failed.
size_t DeflateLanes(unsigned char* shuffled, size_t n, size_t size, std::vector<unsigned char>& out) {
  z_stream z{};
  if (deflateInit(&z, kDeflateLevel) != Z_OK) return 0;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int level = kDeflateLevel, ok = 1;
  for (size_t b = 0; b < size && ok; ++b) {
    unsigned char* lane = shuffled + b * n;
    const int wanted = LaneIsNoise(lane, n) ? 0 : kDeflateLevel;
    if (wanted != level) {
      ok = deflateParams(&z, wanted, Z_DEFAULT_STRATEGY) == Z_OK;
      level = wanted;
    }
    z.next_in = lane;
    z.avail_in = static_cast<uInt>(n);
    const int flush = b + 1 == size ? Z_FINISH : Z_NO_FLUSH;
    const int result = ok ? deflate(&z, flush) : Z_STREAM_ERROR;
    ok = ok && (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
  }
  const size_t written = z.total_out;
  deflateEnd(&z);
  return ok ? written : 0;
}

struct Job {
  int variable;
  int rowChunk, nodeChunk;
};

// Fills a whole chunk (rows x nodes x classes, row-major) from value(f, n,
// c); places beyond the section's edge get the fill value.
// Fills a whole chunk (rows x nodes x classes, row-major) from value(f, n,
// c), already shuffled: byte b of element k goes to lanes[b * count + k].
// Places beyond the section's edge get the fill value. Each row is gathered
// into a small buffer first, then spread over the lanes.
template <typename T, typename Value>
void Gather(unsigned char* lanes, const Geometry& g, int classes, int rows, int firstRow, const Job& job,
            T fill, Value value) {
  const int r0 = job.rowChunk * g.shape.rows, n0 = job.nodeChunk * g.shape.nodes;
  const size_t rowLength = static_cast<size_t>(g.shape.nodes) * static_cast<size_t>(classes);
  const size_t count = rowLength * static_cast<size_t>(g.shape.rows);
  std::vector<T> row(rowLength);
  size_t k0 = 0;
  for (int r = r0; r < r0 + g.shape.rows; ++r, k0 += rowLength) {
    const int f = firstRow + r;
    size_t k = 0;
    for (int n = n0; n < n0 + g.shape.nodes; ++n) {
      const bool inside = r < rows && n < g.nodes;
      for (int c = 0; c < classes; ++c) row[k++] = inside ? value(f, n, c) : fill;
    }
    ShuffleInto(reinterpret_cast<const unsigned char*>(row.data()), rowLength, sizeof(T), lanes + k0, count);
  }
}

void GatherChunk(BulkKind kind, const Geometry& g, const Job& job, unsigned char* lanes) {
  const int rows = Rows(kind, g), first = FirstRow(kind), classes = Classes(kind, g);
  auto property = [&](double** array) {
    Gather(lanes, g, 1, rows, first, job, kSectionFill,
           [array](int f, int n, int) { return PropertiesEmpty(f, n) ? kSectionFill : array[f][n]; });
  };
  switch (kind) {
    case BulkKind::Elevation:
      Gather(lanes, g, 1, rows, first, job, 0.0, [](int f, int n, int) { return gStratFrame[f][n]; });
      break;
    case BulkKind::Thickness:
      Gather(lanes, g, 1, rows, first, job, 0.0, [](int f, int n, int) { return gErosionThickness[f][n]; });
      break;
    case BulkKind::Facies:
      Gather(lanes, g, 1, rows, first, job, int8_t{0},
             [](int f, int n, int) { return static_cast<int8_t>(gFacies[f][n]); });
      break;
    case BulkKind::Median: property(gMedian); break;
    case BulkKind::Sorting: property(gSorting); break;
    case BulkKind::Porosity: property(gPoro); break;
    case BulkKind::Permeability: property(gPerm); break;
    case BulkKind::ClassThickness:
      Gather(lanes, g, classes, rows, first, job, 0.0, [](int f, int n, int c) { return gThGrSz[f][n][c]; });
      break;
    case BulkKind::Erosion:
      Gather(lanes, g, 1, rows, first, job, kSectionFill, [](int j, int n, int) {
        return j <= gStepRecord.steps ? StepErosion(j, n) : kSectionFill;
      });
      break;
  }
}

// One chunk in flight: the deflated stream that is written.
struct Slot {
  std::vector<unsigned char> packed;
  size_t packedSize = 0;
  int ready = 0;
  int failed = 0;
};

class ChunkPipeline {
 public:
  ChunkPipeline(const Geometry& g, const BulkVariable* variables, std::vector<Job> jobs)
      : g_(g), variables_(variables), jobs_(std::move(jobs)) {}

  // Runs the workers and hands every finished chunk, in job order, to
  // write(job, bytes, size) (bytes nullptr when the chunk could not be
  // compressed); stops at the first chunk write returns 0 for. 1 when all
  // were written.
  template <typename Write>
  int Run(Write write) {
    unsigned threads = std::thread::hardware_concurrency();
    threads = std::clamp(threads, 1u, kMaxThreads);
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<size_t>(jobs_.size(), 1)));
    slots_.resize(threads + threads / 2 + 1);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { Work(); });
    int ok = 1;
    for (size_t i = 0; i < jobs_.size() && ok; ++i) {
      Slot& slot = slots_[i % slots_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slot.ready != 0; });
      }
      ok = write(jobs_[i], slot.failed ? nullptr : slot.packed.data(), slot.packedSize);
      std::lock_guard<std::mutex> lock(mutex_);
      slot.ready = 0;
      written_ = i + 1;
      if (!ok) stop_ = 1;
      changed_.notify_all();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = 1;
      changed_.notify_all();
    }
    for (auto& w : workers) w.join();
    return ok;
  }

 private:
  void Work() {
    std::vector<unsigned char> shuffled;  // the chunk's bytes, shuffled
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.size() || next_ < written_ + slots_.size(); });
        if (stop_ || next_ >= jobs_.size()) break;
        i = next_++;
      }
      Slot& slot = slots_[i % slots_.size()];
      const int failed = Pack(jobs_[i], slot, shuffled);
      std::lock_guard<std::mutex> lock(mutex_);
      slot.failed = failed;
      slot.ready = 1;
      changed_.notify_all();
    }
  }

  // 0 when the chunk is ready to write, 1 when it could not be compressed.
  int Pack(const Job& job, Slot& slot, std::vector<unsigned char>& shuffled) {
    const BulkKind kind = variables_[job.variable].kind;
    const size_t size = ElementSize(kind);
    const size_t count = static_cast<size_t>(g_.shape.rows) * static_cast<size_t>(g_.shape.nodes) *
                         static_cast<size_t>(Classes(kind, g_));
    const size_t bytes = count * size;
    shuffled.resize(bytes);
    GatherChunk(kind, g_, job, shuffled.data());
    slot.packed.resize(compressBound(static_cast<uLong>(bytes)) + 64 * size);
    slot.packedSize = DeflateLanes(shuffled.data(), count, size, slot.packed);
    return slot.packedSize == 0 ? 1 : 0;
  }

  const Geometry& g_;
  const BulkVariable* variables_;
  std::vector<Job> jobs_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;     // the next job a worker takes
  size_t written_ = 0;  // jobs written; a worker stays within slots of it
  int stop_ = 0;
};

}  // namespace

// Chunks of at most 512 rows and 128 nodes, split evenly so that the last
// one is hardly padded.
ChunkShape SectionChunkShape(int rows, int nodes) {
  auto even = [](int length, int most) {
    if (length < 1) return 1;
    const int pieces = (length + most - 1) / most;
    return (length + pieces - 1) / pieces;
  };
  return ChunkShape{even(rows, 512), even(nodes, 128)};
}

void ShuffleBytes(const unsigned char* in, unsigned char* out, size_t n, size_t size) {
  ShuffleInto(in, n, size, out, n);
}

int WriteBulkVariables(const char* path, const BulkVariable* variables, int count, ChunkShape shape,
                       std::string& reason) {
  Geometry g{gParams.nframes - 1, gParams.nx + 1, nGrSz, shape, (gParams.nx + 1 + shape.nodes - 1) / shape.nodes};
  std::vector<Job> jobs;
  for (int v = 0; v < count; ++v)
    for (int r = 0; r < RowChunks(variables[v].kind, g); ++r)
      for (int n = 0; n < g.nodeChunks; ++n) jobs.push_back(Job{v, r, n});

  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported by the caller
  errno = 0;
  const hid_t file = H5Fopen(path, H5F_ACC_RDWR, H5P_DEFAULT);
  if (file < 0) {
    reason = errno ? std::strerror(errno) : "the file written by the netCDF library could not be reopened";
    return 0;
  }
  std::vector<hid_t> sets(static_cast<size_t>(count), -1);
  int ok = 1;
  for (int v = 0; v < count && ok; ++v) {
    sets[static_cast<size_t>(v)] = H5Dopen2(file, variables[v].name, H5P_DEFAULT);
    if (sets[static_cast<size_t>(v)] < 0) {
      reason = std::string("no dataset ") + variables[v].name;
      ok = 0;
    }
  }
  // The disk starts on what is written while later chunks are compressed,
  // so that the sync before the rename has little left to do.
  const int syncFd = ::open(path, O_RDONLY);
  size_t unsynced = 0;
  constexpr size_t kSyncBytes = size_t{32} << 20;
  if (ok) {
    ChunkPipeline pipeline(g, variables, std::move(jobs));
    ok = pipeline.Run([&](const Job& job, const unsigned char* data, size_t size) {
      if (!data) {
        reason = "a chunk could not be compressed";
        return 0;
      }
      const hsize_t offset[3] = {static_cast<hsize_t>(job.rowChunk) * static_cast<hsize_t>(shape.rows),
                                 static_cast<hsize_t>(job.nodeChunk) * static_cast<hsize_t>(shape.nodes), 0};
      errno = 0;
      if (H5Dwrite_chunk(sets[static_cast<size_t>(job.variable)], H5P_DEFAULT, 0, offset, size, data) >= 0) {
        unsynced += size;
        if (unsynced >= kSyncBytes && syncFd >= 0) {
          sync_file_range(syncFd, 0, 0, SYNC_FILE_RANGE_WRITE);
          unsynced = 0;
        }
        return 1;
      }
      reason = errno ? std::strerror(errno) : "a chunk could not be compressed or written";
      return 0;
    });
  }
  if (syncFd >= 0) ::close(syncFd);
  for (hid_t set : sets)
    if (set >= 0 && H5Dclose(set) < 0 && ok) {
      reason = errno ? std::strerror(errno) : "a dataset could not be closed";
      ok = 0;
    }
  errno = 0;
  if (H5Fclose(file) < 0 && ok) {
    reason = errno ? std::strerror(errno) : "the file could not be closed";
    ok = 0;
  }
  return ok;
}
