// The bodies of the fuzz targets, shared by the libFuzzer executables and
// the replay test that runs the seed corpus in every build.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads data as a parameter file on a 100-node grid and checks what a load
// may leave behind; aborts when an invariant breaks.
int FuzzParameterFile(const uint8_t* data, size_t size);
// Reads data as a well file with a prepared 20-node model and touches every
// stored sample and every node an imported well may be drawn at.
int FuzzWellFile(const uint8_t* data, size_t size);
// Reads data as a sea-level and as a supply curve file; a curve read must
// be one the model can use (two or more points, strictly increasing times,
// finite values, no negative supply), and its interpolation stays inside it.
int FuzzCurveFile(const uint8_t* data, size_t size);
