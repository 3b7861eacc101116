// Parameter files (extension "tpf"): comment lines and eighteen positional
// value lines.
#pragma once
#include <cstdio>

#include "model/parameters.h"

constexpr int kParamLineChars = 254;  // characters of a line read at a time

// The parameter dialog's working copy of the thirteen editable parameters.
extern EditableParameters gEditParams;

// 1 when all eighteen values were read and accepted, else 0 after a box.
int ReadParameterFile(const char* path);
// 1 when the file was written completely, else 0 after a "WARNING" box.
int WriteParameterFile(const char* path);
// Reads lines until a value line; 1 with it in line, or the end-of-file
// error and 0. lineNumber counts every line read.
int NextValueLine(FILE* file, char* line, int* lineNumber);
void ShowLoadError(const char* line, int lineNumber, const char* text);

// Keeps the well positions inside the grid in force (0 .. nx - 1) and in
// landward-to-seaward order; called whenever nx changes.
void KeepWellsInsideGrid();
