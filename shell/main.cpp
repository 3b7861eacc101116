/*
 * Hands the command line to TarnekMain, whose result becomes the exit code.
 */
#include "shell/shell.h"

int main(int argc, char** argv) { return TarnekMain(argc, argv); }
