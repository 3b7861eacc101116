// Opening and closing the text files the program reads and writes, with the
// "WARNING" boxes every file operation shows when that fails.
#pragma once
#include <cstdio>
#include <string>

#include "files/atomicsave.h"

// Opens path for reading as text; nullptr after the "Could not open file" box.
FILE* OpenTextFileForReading(const char* path);
// Begins an atomic save of path as text (files/atomicsave.h); nullptr after
// the "Could not open file" box.
FILE* OpenTextFileForWriting(AtomicSave& save, const char* path);
// Ends a save begun by OpenTextFileForWriting: 1 when every write, the sync
// and the replacement succeeded; else 0 after a "WARNING" box naming the file
// and the reason, the old file then unchanged.
int CloseWrittenTextFile(AtomicSave& save);
// Reads one line of at most maxChars characters (line end included) into
// line, as fgets does with a buffer of maxChars + 1. 0 at the end of the
// file, the buffer then unchanged.
int ReadTextLine(FILE* file, char* line, int maxChars);

// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote
// or a line end.
std::string CsvField(const std::string& text);

// The whole content of a file, read quietly ("" when it cannot be read):
// for small system files and the files a test reads back.
std::string ReadWholeFile(const std::string& path);
