// Reservoir properties of every cell from its grain-size mix: median grain
// size, sorting, porosity and permeability.
#pragma once
#include <cstdint>

// Fills gMedian, gSorting, gPoro and gPerm for frames 0 .. nframes - 1 of node.
void ComputeColumnProperties(int16_t node);

// The same for the columns first .. last, worked time line by time line for
// memory locality; the values equal those of ComputeColumnProperties for
// each node. Columns are independent and the working tables belong to the
// calling thread, so disjoint ranges may be computed on different threads.
void ComputeColumnsProperties(int16_t first, int16_t last);

// The same values for the whole section in two passes that walk memory row
// by row. First pass, time lines [first, end), every node: the four values
// of each non-empty cell, porosity 0 and permeability 1e-6 of each empty
// one. Second pass, once the first has covered every time line, nodes
// [first, end): the median and sorting of each empty cell, those of the
// nearest non-empty cell below it. Disjoint ranges of either pass may be
// computed on different threads.
void ComputeRowsProperties(int first, int end);
void CompleteEmptyCells(int first, int end);

// One cell: n classes (at least 2) of diameters (micrometres) and fractions
// (summing to 1, raised in place to at least 1e-5).
void ComputeCellProperties(int n, const double* diameters, double* fractions, double* median,
                           double* sorting, double* porosity, double* permeability);

// 1 when cell (f, node) counts as empty: its class thicknesses sum to at
// most 1e-5 m (it then has porosity 0, permeability 1e-6 and the median and
// sorting of the cell below).
int CellIsEmpty(int f, int node);

// Installs these passes as the run's end-of-run property pass
// (SetPropertyPass, SetRowPropertyPasses in model/runcontrol.h): the
// program, the batch tool, benchmarks and tests run with them.
void InstallPropertyPasses();
