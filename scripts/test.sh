#!/usr/bin/env bash
# Builds Tarnek and runs every test: the unit, GUI and end-to-end tests of
# one optimised build with debug information, then the few tests that need
# a sanitizer or another compiler (a debug ASan/UBSan build of the model and
# file tests, the run thread under ThreadSanitizer, short fuzz runs with
# clang). The builds are the presets of CMakePresets.json, with warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

jobs=$(nproc)
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)

# Every build treats warnings as errors.
configure() { cmake --preset "$1" -DTARNEK_WERROR=ON >/dev/null; }

echo "== main build"
configure ci
cmake --build build/ci -j "$jobs"
(cd build/ci && ctest "${ctest_args[@]}")

echo "== debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
configure asan
cmake --build build/asan -j "$jobs" --target tarnek_sanitizer_tests
(cd build/asan && ctest "${ctest_args[@]}" -L sanitize)

echo "== run thread under ThreadSanitizer"
configure tsan
cmake --build build/tsan -j "$jobs" --target tarnek_thread_tests
(cd build/tsan && ctest "${ctest_args[@]}" -L thread)

echo "== fuzzing (short runs)"
configure fuzz
cmake --build build/fuzz -j "$jobs" --target tarnek_fuzzers
(cd build/fuzz && ctest "${ctest_args[@]}" -L fuzz)
