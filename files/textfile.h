// Opening and closing the text files the program reads and writes, with the
// "WARNING" boxes every file operation shows when that fails.
#pragma once
#include <cstdio>

// Opens path for reading as text; nullptr after the "Could not open file" box.
FILE* OpenTextFileForReading(const char* path);
// Creates or truncates path for writing as text; nullptr after the
// "Could not open file" box.
FILE* OpenTextFileForWriting(const char* path);
// Closes a file opened by OpenTextFileForWriting. 1 when every write and the
// close succeeded; else 0 after a "WARNING" box naming the file (a full disk
// shows up here, since writes are buffered until the close).
int CloseWrittenTextFile(FILE* file, const char* path);
// Reads one line of at most maxChars characters (line end included) into
// line, as fgets does with a buffer of maxChars + 1. 0 at the end of the
// file, the buffer then unchanged.
int ReadTextLine(FILE* file, char* line, int maxChars);
