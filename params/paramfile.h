// Parameter files (extension "tpf"): comment lines and eighteen positional
// value lines.
#pragma once
#include <cstdio>

#include "model/curves.h"
#include "model/parameters.h"

constexpr int kParamLineChars = 254;  // characters of a line read at a time

// The parameter dialog's working copy of the thirteen editable parameters.
extern EditableParameters gEditParams;
// Its working copies of the forcing curves (no points: the sine). A file
// names them after its eighteenth value line; OK applies them to the model.
extern ForcingCurve gEditSeaLevelCurve;
extern ForcingCurve gEditSupplyCurve;

// The working copies from the model (the dialog's opening).
void EditParamsFromModel();

// 1 when all eighteen values were read and accepted and every curve the
// file names was read, else 0 after a box. A file that names no curve sets
// both working curves to the sine.
int ReadParameterFile(const char* path);
// 1 when the file was written completely, else 0 after a "WARNING" box.
int WriteParameterFile(const char* path);
// Reads lines until a value line; 1 with it in line, or the end-of-file
// error and 0. lineNumber counts every line read.
int NextValueLine(FILE* file, char* line, int* lineNumber);
void ShowLoadError(const char* line, int lineNumber, const char* text);

// An integer as scanf's "%d"/"%ld" reads it (white space skipped, optional
// sign, decimal digits, the rest ignored), but never wrapped: 1 with the
// value when it lies in [min, max], 0 when no number begins the text, -1
// when the number does not fit. *end (if given) is set past the digits.
int ParseIntegerField(const char* text, long long min, long long max, long long* value,
                      const char** end = nullptr);

// Keeps the well positions inside the grid in force (0 .. nx - 1) and in
// landward-to-seaward order; called whenever nx changes.
void KeepWellsInsideGrid();
