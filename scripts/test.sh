#!/usr/bin/env bash
# Builds Tarnek and runs every test: the unit, GUI and end-to-end tests of
# one optimised build with debug information, then the few tests that need
# a sanitizer or another compiler (a debug ASan/UBSan build of the model and
# file tests, the run thread under ThreadSanitizer, short fuzz runs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

jobs=$(nproc)
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)

echo "== main build"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/ci -j "$jobs"
(cd build/ci && ctest "${ctest_args[@]}")

echo "== debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEK_SANITIZE=address \
  -DTARNEK_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs" --target tarnek_sanitizer_tests
(cd build/asan && ctest "${ctest_args[@]}" -L sanitize)

echo "== run thread under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEK_SANITIZE=thread \
  -DTARNEK_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target tarnek_thread_tests
(cd build/tsan && ctest "${ctest_args[@]}" -L thread)

echo "== fuzzing (short runs)"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNEK_FUZZ=ON \
  -DTARNEK_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target tarnek_fuzzers
(cd build/fuzz && ctest "${ctest_args[@]}" -L fuzz)
