#include "sectiondata/chunkwriter.h"

#include <fcntl.h>
#include <hdf5.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "model/parameters.h"
#include "model/state.h"
#include "model/steprecord.h"
#include "properties/properties.h"

BulkWriteStats gBulkWriteStats;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// CPU seconds of the calling thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr int kDeflateLevel = 1;  // the level the file's filter records
constexpr unsigned kMaxThreads = 16;
constexpr unsigned kWriterCoreFrom = 8;  // more cores than this: one is left to the writer
constexpr double kNoiseBits = 6.0;  // bits per byte above which a lane is stored
constexpr int kWorkerNice = 2;      // the workers' niceness above the writer's

struct Geometry {
  int layers;       // nframes - 1
  int nodes;        // nx + 1
  int classes;      // nGrSz
  ChunkShape shape;
  int nodeChunks;   // chunks across the nodes
};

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

// A zlib stream that one worker keeps for all its chunks: reset for each,
// instead of allocating and clearing new tables every time.
struct Deflater {
  z_stream z{};
  int ready = 0;
  int level = kDeflateLevel;  // the level the stream is at
  Deflater() { ready = deflateInit(&z, kDeflateLevel) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// One zlib stream of the shuffled chunk, lane by lane: lanes of noise go in
// as stored blocks (level 0), the others deflated at level 1. The size of
// the stream, or 0 when zlib failed.
size_t DeflateLanes(Deflater& d, unsigned char* shuffled, size_t n, size_t size, std::vector<unsigned char>& out) {
  z_stream& z = d.z;
  if (!d.ready || deflateReset(&z) != Z_OK) return 0;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int ok = 1;
  for (size_t b = 0; b < size && ok; ++b) {
    unsigned char* lane = shuffled + b * n;
    const int wanted = LaneIsNoise(lane, n) ? 0 : kDeflateLevel;
    if (wanted != d.level) {
      ok = deflateParams(&z, wanted, Z_DEFAULT_STRATEGY) == Z_OK;
      d.level = wanted;
    }
    z.next_in = lane;
    z.avail_in = static_cast<uInt>(n);
    const int flush = b + 1 == size ? Z_FINISH : Z_NO_FLUSH;
    const int result = ok ? deflate(&z, flush) : Z_STREAM_ERROR;
    ok = ok && (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
  }
  if (!ok) {  // a new stream for the next chunk
    deflateEnd(&z);
    z = z_stream{};
    d.ready = deflateInit(&z, kDeflateLevel) == Z_OK;
    d.level = kDeflateLevel;
  }
  return ok ? z.total_out : 0;
}

struct Job {
  int variable;
  int rowChunk, nodeChunk;
};

// Fills a whole chunk (rows x nodes x classes, row-major), already
// shuffled: byte b of element k goes to lanes[b * count + k]. row(f, n0, n1,
// buffer) gives the values of nodes n0 .. n1 - 1 of row f, either written
// into buffer or straight from the model's array; places beyond the
// section's edge get the fill value.
template <typename T, typename Row>
void Gather(unsigned char* lanes, const Geometry& g, int classes, int rows, int firstRow, const Job& job,
            T fill, Row row) {
  const int r0 = job.rowChunk * g.shape.rows, n0 = job.nodeChunk * g.shape.nodes;
  const int n1 = std::min(n0 + g.shape.nodes, g.nodes);
  const size_t rowLength = static_cast<size_t>(g.shape.nodes) * static_cast<size_t>(classes);
  const size_t inside = static_cast<size_t>(n1 - n0) * static_cast<size_t>(classes);
  const size_t count = rowLength * static_cast<size_t>(g.shape.rows);
  std::vector<T> buffer(rowLength, fill);  // past inside always the fill
  size_t k0 = 0;
  for (int r = r0; r < r0 + g.shape.rows; ++r, k0 += rowLength) {
    const T* values = buffer.data();
    if (r < rows) {
      values = row(firstRow + r, n0, n1, buffer.data());
      if (values != buffer.data() && inside < rowLength) {  // an edge chunk: padded in the buffer
        std::copy(values, values + inside, buffer.data());
        values = buffer.data();
      }
    } else {
      std::fill(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(inside), fill);
    }
    ShuffleInto(reinterpret_cast<const unsigned char*>(values), rowLength, sizeof(T), lanes + k0, count);
  }
}

void GatherChunk(BulkKind kind, const Geometry& g, const Job& job, unsigned char* lanes) {
  const int rows = Rows(kind, g), first = FirstRow(kind), classes = Classes(kind, g);
  // The four properties: the fill value where the cell is empty, told by
  // the porosity alone (CellIsEmpty without reading the classes): the
  // property pass gives an empty cell porosity 0 and every mix about 0.27 or more.
  auto property = [&](double** array) {
    Gather(lanes, g, 1, rows, first, job, kSectionFill, [array](int f, int n0, int n1, double* out) {
      const double* poro = gPoro[f];
      const double* values = array[f];
      for (int n = n0; n < n1; ++n) out[n - n0] = poro[n] == 0 ? kSectionFill : values[n];
      return static_cast<const double*>(out);
    });
  };
  switch (kind) {
    case BulkKind::Elevation:
      Gather(lanes, g, 1, rows, first, job, 0.0,
             [](int f, int n0, int, double*) { return static_cast<const double*>(gStratFrame[f] + n0); });
      break;
    case BulkKind::Thickness:
      Gather(lanes, g, 1, rows, first, job, 0.0,
             [](int f, int n0, int, double*) { return static_cast<const double*>(gErosionThickness[f] + n0); });
      break;
    case BulkKind::Facies:
      Gather(lanes, g, 1, rows, first, job, int8_t{0}, [](int f, int n0, int n1, int8_t* out) {
        const uint8_t* codes = gFacies[f];
        for (int n = n0; n < n1; ++n) out[n - n0] = static_cast<int8_t>(codes[n]);
        return static_cast<const int8_t*>(out);
      });
      break;
    case BulkKind::Median: property(gMedian); break;
    case BulkKind::Sorting: property(gSorting); break;
    case BulkKind::Porosity: property(gPoro); break;
    case BulkKind::Permeability: property(gPerm); break;
    case BulkKind::ClassThickness:
      Gather(lanes, g, classes, rows, first, job, 0.0,
             [](int f, int n0, int, double*) { return static_cast<const double*>(gThGrSz[f][n0]); });
      break;
    case BulkKind::Erosion:
      Gather(lanes, g, 1, rows, first, job, kSectionFill, [](int j, int n0, int n1, double* out) {
        for (int n = n0; n < n1; ++n) out[n - n0] = j <= gStepRecord.steps ? StepErosion(j, n) : kSectionFill;
        return static_cast<const double*>(out);
      });
      break;
  }
}

// One chunk: its deflated stream, exactly as long as it is, between the
// worker that packed it and the writer.
struct Slot {
  std::vector<unsigned char> packed;
  std::atomic<int> ready{0};  // 1: packed (or failed) and not yet written
  int failed = 0;
};

// The raw bytes of the chunks taken by the workers and not yet written: a
// window deep enough that a chunk slow to deflate never keeps the writer
// waiting, and the memory the write needs, whatever the file's size.
constexpr size_t kWindowBytes = size_t{96} << 20;

// The chunks are gathered and deflated by workers and written in job order
// by the thread that calls Run, the only one that calls HDF5. Lock rule:
// workers take jobs in order under the mutex while the window has room;
// a chunk's ready flag hands it to the writer, who then frees its room.
class ChunkPipeline {
 public:
  ChunkPipeline(const Geometry& g, const BulkVariable* variables, std::vector<Job> jobs)
      : g_(g), variables_(variables), jobs_(std::move(jobs)), slots_(jobs_.size()) {
    unsigned threads = std::thread::hardware_concurrency();
    // Deflating takes about ten times the writer's time: on many cores the
    // writer's pace sets the write and it keeps a core of its own; on a few
    // the workers' pace does and they take every core.
    threads = std::clamp(threads > kWriterCoreFrom ? threads - 1 : threads, 1u, kMaxThreads);
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<size_t>(jobs_.size(), 1)));
    gBulkWriteStats.workers = static_cast<int>(threads);
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
  }
  ~ChunkPipeline() { Stop(); }

  // Hands every finished chunk, in job order, to write(job, bytes, size)
  // (bytes nullptr when the chunk could not be compressed); stops at the
  // first chunk write returns 0 for. 1 when all were written.
  template <typename Write>
  int Run(Write write) {
    int ok = 1;
    const double cpu = ThreadCpuSeconds();
    auto t = Clock::now();
    for (size_t i = 0; i < jobs_.size() && ok; ++i) {
      Slot& slot = slots_[i];
      slot.ready.wait(0, std::memory_order_acquire);
      const auto ready = Clock::now();
      gBulkWriteStats.waiting += Seconds(t, ready);
      ok = write(jobs_[i], slot.failed ? nullptr : slot.packed.data(), slot.packed.size());
      gBulkWriteStats.packedBytes += static_cast<double>(slot.packed.size());
      {
        std::lock_guard<std::mutex> lock(mutex_);
        inFlight_ -= RawBytes(jobs_[i]);
        spare_.push_back(std::move(slot.packed));
      }
      room_.notify_one();
      t = Clock::now();
      gBulkWriteStats.writing += Seconds(ready, t);
    }
    gBulkWriteStats.writerCpu = ThreadCpuSeconds() - cpu;
    Stop();
    return ok;
  }

  // Ends the workers (those busy finish their chunk first).
  void Stop() {
    if (workers_.empty()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = 1;
    }
    room_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
  }

 private:
  size_t RawBytes(const Job& job) const {
    const BulkKind kind = variables_[job.variable].kind;
    return static_cast<size_t>(g_.shape.rows) * static_cast<size_t>(g_.shape.nodes) *
           static_cast<size_t>(Classes(kind, g_)) * ElementSize(kind);
  }

  // The next job, once the window has room for it (always when it is
  // empty); jobs_.size() when there is none or the write stopped.
  size_t Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] {
      return stop_ || next_ >= jobs_.size() || inFlight_ == 0 || inFlight_ + RawBytes(jobs_[next_]) <= kWindowBytes;
    });
    if (stop_ || next_ >= jobs_.size()) return jobs_.size();
    const size_t i = next_++;
    inFlight_ += RawBytes(jobs_[i]);
    // Room may be left for another worker too.
    if (next_ < jobs_.size() && inFlight_ + RawBytes(jobs_[next_]) <= kWindowBytes) room_.notify_one();
    return i;
  }

  // The smallest written chunk's buffer that holds size bytes, else a new
  // one. Buffers are kept and handed round, not freed, so that the memory
  // stays what the window needs instead of fragmenting over the workers'
  // heaps.
  std::vector<unsigned char> SpareBuffer(size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t best = spare_.size();
    for (size_t k = 0; k < spare_.size(); ++k)
      if (spare_[k].capacity() >= size && (best == spare_.size() || spare_[k].capacity() < spare_[best].capacity()))
        best = k;
    if (best == spare_.size()) return {};
    std::vector<unsigned char> buffer = std::move(spare_[best]);
    spare_[best] = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }

  void Work() {
    // A little below the writer, so that the writer, whose pace is the
    // write's, keeps its core on a busy machine (Linux nices single threads).
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + kWorkerNice) != 0) {}
    const double cpu = ThreadCpuSeconds();
    std::vector<unsigned char> shuffled, packed;  // the chunk's bytes, shuffled; its stream
    Deflater deflater;
    for (size_t i; (i = Take()) < jobs_.size();) {
      Slot& slot = slots_[i];
      const size_t size = Pack(jobs_[i], deflater, shuffled, packed);
      slot.failed = size == 0;
      slot.packed = SpareBuffer(size);
      slot.packed.assign(packed.data(), packed.data() + size);
      slot.ready.store(1, std::memory_order_release);
      slot.ready.notify_one();
    }
    const double used = ThreadCpuSeconds() - cpu;
    std::lock_guard<std::mutex> lock(mutex_);
    gBulkWriteStats.workerCpu += used;
  }

  // The size of the chunk's deflated stream in packed, 0 when it could not
  // be compressed.
  size_t Pack(const Job& job, Deflater& deflater, std::vector<unsigned char>& shuffled,
              std::vector<unsigned char>& packed) {
    const BulkKind kind = variables_[job.variable].kind;
    const size_t size = ElementSize(kind);
    const size_t bytes = RawBytes(job);
    shuffled.resize(bytes);
    GatherChunk(kind, g_, job, shuffled.data());
    packed.resize(compressBound(static_cast<uLong>(bytes)) + 64 * size);
    return DeflateLanes(deflater, shuffled.data(), bytes / size, size, packed);
  }

  const Geometry& g_;
  const BulkVariable* variables_;
  std::vector<Job> jobs_;
  std::vector<Slot> slots_;  // one per job
  std::vector<std::thread> workers_;
  std::mutex mutex_;  // guards next_, inFlight_, stop_, spare_
  std::condition_variable room_;
  size_t next_ = 0;      // the next job a worker takes
  size_t inFlight_ = 0;  // raw bytes of the jobs taken and not yet written
  int stop_ = 0;
  std::vector<std::vector<unsigned char>> spare_;  // buffers of written chunks
};

// Every chunk of every variable, interleaved (row chunk, node chunk, then
// variable), so that chunks that are slow to deflate and chunks that are
// large to write alternate and neither the workers nor the writer wait.
std::vector<Job> InterleavedJobs(const BulkVariable* variables, int count, const Geometry& g) {
  std::vector<Job> jobs;
  int rowChunks = 0;
  for (int v = 0; v < count; ++v) rowChunks = std::max(rowChunks, RowChunks(variables[v].kind, g));
  for (int r = 0; r < rowChunks; ++r)
    for (int n = 0; n < g.nodeChunks; ++n)
      for (int v = 0; v < count; ++v)
        if (r < RowChunks(variables[v].kind, g)) jobs.push_back(Job{v, r, n});
  return jobs;
}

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
                       const std::function<int()>& define, std::string& reason) {
  const Geometry g{gParams.nframes - 1, gParams.nx + 1, nGrSz, shape,
                   (gParams.nx + 1 + shape.nodes - 1) / shape.nodes};
  gBulkWriteStats = BulkWriteStats{};
  const auto start = Clock::now();
  // The workers start on the first chunks while the file is defined.
  ChunkPipeline pipeline(g, variables, InterleavedJobs(variables, count, g));
  reason.clear();
  if (!define()) return 0;
  gBulkWriteStats.define = Seconds(start, Clock::now());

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
    ok = pipeline.Run([&](const Job& job, const unsigned char* data, size_t size) {
      if (!data) {
        reason = "a chunk could not be compressed";
        return 0;
      }
      const hsize_t offset[3] = {static_cast<hsize_t>(job.rowChunk) * static_cast<hsize_t>(shape.rows),
                                 static_cast<hsize_t>(job.nodeChunk) * static_cast<hsize_t>(shape.nodes), 0};
      errno = 0;
      const auto before = Clock::now();
      const herr_t stored = H5Dwrite_chunk(sets[static_cast<size_t>(job.variable)], H5P_DEFAULT, 0, offset, size, data);
      gBulkWriteStats.hdf5 += Seconds(before, Clock::now());
      if (stored >= 0) {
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
  pipeline.Stop();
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
