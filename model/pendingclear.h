// The rows of a kept set left for the run to clear.
//
// Clearing a kept set of a million cells costs about a millisecond on the
// preparation's path, most of it the system taking back and zeroing pages
// that the run then faults in again. On the run's road the preparation
// clears only rows 0 and 1 (which it writes) and leaves the later rows of
// the large blocks as the last run left them, in pieces of rows. Any thread
// may clear the next piece no one has taken: the run's populating helpers
// take them in row order, ahead of the time loop; the time loop waits for
// the rows it is about to write, clearing pieces itself while it would
// wait; anything else that reads the model arrays first waits for the whole
// set (AwaitClearedModelArrays), clearing on all cores when no one else is.
// Nothing is left across a preparation without it, a free or a run.
#pragma once
#include <cstddef>

// Rows from this one on are what a kept set leaves to clear.
constexpr int kFirstRowLeft = 2;

// One block whose rows kFirstRowLeft .. rows - 1 are left: its data and the
// bytes of a row.
struct RowsLeft {
  char* data;
  size_t rowBytes;
};

// The preparation leaves those rows of count blocks (at most 8) to clear,
// when a time step has written since they were last cleared (or they are
// still left from the last preparation); otherwise they hold zeros.
void LeaveRowsToClear(const RowsLeft* blocks, int count, size_t rows);
// Nothing is left to clear (a preparation cleared the whole set, or freed
// it).
void ForgetRowsToClear();

// The pieces left (0: none), and where piece k lies in its blocks, 0 .. 1,
// for the populating pass to order its work by.
size_t RowPiecesLeft();
double PieceToClearPlace(size_t k);
// Clears the next piece that no thread has taken: 1, or 0 when every piece
// is taken.
int ClearNextPiece();

// The time step before it writes row j: rows 0 .. j are clear (and the
// set's rows are noted as written).
void AwaitClearedRows(int j);
// A reader of the model arrays: every row is clear.
void AwaitClearedModelArrays();
