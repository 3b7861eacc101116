// The cells table of the batch tool: every cell of the finished section as
// one CSV row, time line by time line.
//
// Numbers are written with std::to_chars: general format with precision 17
// is the text of printf's "%.17g", byte for byte, at a fraction of the
// cost. Batches of rows are formatted on all cores, each batch written in
// order while the next is formatted.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "files/textfile.h"
#include "model/parallel.h"
#include "model/parameters.h"
#include "model/state.h"

namespace {

// Time lines between two redraws of the bar: about a hundred redraws.
int ProgressInterval(int frames) { return frames > 100 ? frames / 100 : 1; }

constexpr size_t kChunkRows = 1024;  // rows formatted by one piece of work
constexpr size_t kNumberBytes = 32;  // room for one number and its separator

char* PutInt(char* at, int value) { return std::to_chars(at, at + kNumberBytes, value).ptr; }

// Zeros and whole numbers below 2^53 (most cells of a large section are
// empty) have the digits of the integer as their "%.17g" text, and the
// integer conversion is much cheaper.
char* PutDouble(char* at, double value) {
  if (value == 0) {
    if (std::signbit(value)) *at++ = '-';
    *at++ = '0';
    return at;
  }
  if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
    return std::to_chars(at, at + kNumberBytes, static_cast<long long>(value)).ptr;
  return std::to_chars(at, at + kNumberBytes, value, std::chars_format::general, 17).ptr;
}

// Rows [first, end) of the table (row = f * (nx + 1) + n) appended to text.
void FormatRows(size_t first, size_t end, std::string& text) {
  const size_t nodes = static_cast<size_t>(gParams.nx) + 1;
  const int classes = nGrSz;
  text.resize((end - first) * (9 + static_cast<size_t>(classes)) * kNumberBytes);
  char* at = text.data();
  for (size_t row = first; row < end; ++row) {
    const int f = static_cast<int>(row / nodes), n = static_cast<int>(row % nodes);
    at = PutInt(at, f);
    *at++ = ',';
    at = PutInt(at, n);
    *at++ = ',';
    at = PutDouble(at, gStratFrame[f][n]);
    *at++ = ',';
    at = PutDouble(at, gErosionThickness[f][n]);
    *at++ = ',';
    at = PutInt(at, gFacies[f][n]);
    const double values[4] = {gMedian[f][n], gSorting[f][n], gPoro[f][n], gPerm[f][n]};
    for (double value : values) {
      *at++ = ',';
      at = PutDouble(at, value);
    }
    const double* cell = gThGrSz[f][n];
    for (int c = 0; c < classes; ++c) {
      *at++ = ',';
      at = PutDouble(at, cell[c]);
    }
    *at++ = '\n';
  }
  text.resize(static_cast<size_t>(at - text.data()));
}

int WriteTexts(const std::vector<std::string>& texts, size_t count, std::FILE* file) {
  for (size_t i = 0; i < count; ++i)
    if (std::fwrite(texts[i].data(), 1, texts[i].size(), file) != texts[i].size()) return 0;
  return 1;
}

int WriteRows(std::FILE* file) {
  const int frames = gParams.nframes;
  const size_t nodes = static_cast<size_t>(gParams.nx) + 1;
  const size_t rows = static_cast<size_t>(frames) * nodes;
  const int interval = ProgressInterval(frames);
  // Four pieces a core between two writes; two sets of texts, one being
  // written while the other is formatted.
  const size_t batchChunks = 4 * static_cast<size_t>(WorkerThreads());
  const size_t batchRows = kChunkRows * batchChunks;
  std::vector<std::string> texts[2] = {std::vector<std::string>(batchChunks),
                                       std::vector<std::string>(batchChunks)};
  size_t counts[2] = {0, 0};
  std::thread writer;
  int written = 1;  // the writer's result for the batch it last wrote
  int ok = 1;
  int nextProgress = 0;
  int set = 0;
  for (size_t first = 0; ok && first < rows; first += batchRows) {
    const size_t end = first + batchRows < rows ? first + batchRows : rows;
    const size_t chunks = (end - first + kChunkRows - 1) / kChunkRows;
    std::vector<std::string>& batch = texts[set];
    ParallelFor(chunks, 1, [&](size_t from, size_t to) {
      for (size_t k = from; k < to; ++k) {
        const size_t a = first + k * kChunkRows;
        FormatRows(a, a + kChunkRows < end ? a + kChunkRows : end, batch[k]);
      }
    });
    counts[set] = chunks;
    while (nextProgress < frames && static_cast<size_t>(nextProgress) * nodes < end) {
      ShowWriteProgress(nextProgress, frames, "time lines written");
      nextProgress += interval;
    }
    if (writer.joinable()) {
      writer.join();
      ok = written;
    }
    if (!ok) break;
    try {
      writer = std::thread([&, set] { written = WriteTexts(texts[set], counts[set], file); });
    } catch (const std::exception&) {  // no thread to be had: write it here
      ok = WriteTexts(batch, chunks, file);
    }
    set = 1 - set;
  }
  if (writer.joinable()) {
    writer.join();
    if (ok) ok = written;
  }
  return ok;
}

}  // namespace

int WriteCellsTable(const char* path) {
  AtomicSave save;
  std::FILE* file = OpenTextFileForWriting(save, path);
  if (!file) return 0;
  static char buffer[1 << 16];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);

  int ok = std::fputs("frame,node,elevation,thickness,facies,median,sorting,porosity,"
                      "permeability,class0,class1,class2,class3,class4\n",
                      file) >= 0;
  if (gArraysAllocated) {
    const int frames = gParams.nframes;
    if (ok) ok = WriteRows(file);
    if (ok) ShowWriteProgress(frames, frames, "time lines written");
    EndProgressLine();
  }
  // A failed write also sets the stream's error flag, which the close reports.
  return CloseWrittenTextFile(save);
}
