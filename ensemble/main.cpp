/*
 * Hands the command line to EnsembleMain and returns its exit status.
 */
#include "ensemble/ensemble.h"

int main(int argc, char** argv) { return EnsembleMain(argc, argv); }
