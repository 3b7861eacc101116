#include <unistd.h>

#include <cstdio>

#include "batch/batch.h"

int gBatchQuiet = 0;

namespace {

int gBarOpen = 0;  // a bar is drawn and its line not yet ended

// A bar of 40 characters redrawn in place; only when stderr is a terminal.
void ShowBar(int done, int total, const char* what) {
  static int isTerminal = isatty(fileno(stderr));
  if (!isTerminal || total <= 0) return;
  constexpr int kWidth = 40;
  int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %d/%d %s", bar, done, total, what);
  gBarOpen = done < total;
  if (!gBarOpen) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void ShowBatchProgress(int done, int total) { ShowBar(done, total, "steps"); }

void ShowWriteProgress(int done, int total, const char* what) {
  if (!gBatchQuiet) ShowBar(done, total, what);
}

void EndProgressLine() {
  if (!gBarOpen) return;
  std::fputc('\n', stderr);
  gBarOpen = 0;
}
