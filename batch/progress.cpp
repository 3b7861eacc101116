#include <unistd.h>

#include <cstdio>

#include "batch/batch.h"

// A bar of 40 characters redrawn in place; only when stderr is a terminal.
void ShowBatchProgress(int done, int total) {
  static int isTerminal = isatty(fileno(stderr));
  if (!isTerminal || total <= 0) return;
  constexpr int kWidth = 40;
  int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %d/%d steps", bar, done, total);
  if (done >= total) std::fputc('\n', stderr);
  std::fflush(stderr);
}
