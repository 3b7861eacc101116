// Curve files: sea level or sediment supply over model time, one point a
// line. Two numeric columns, time and value, separated by a comma, blanks
// or tabs; lines beginning with "#" and blank lines are skipped, and a
// first line of text (a header) is skipped too. Times increase strictly;
// at least two points.
#pragma once
#include "model/curves.h"

constexpr int kCurveLineChars = 4096;  // longest line accepted, line end excluded

// Reads path into curve (kind decides the check of the values: a supply is
// never negative). 1 on success; else one "WARNING" box naming the file,
// the line and what is wrong, and 0 with curve unchanged.
int ReadCurveFile(const char* path, CurveKind kind, ForcingCurve* curve);

// "sea-level" or "sediment-supply", as messages name the curves.
const char* CurveKindName(CurveKind kind);
