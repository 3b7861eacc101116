#!/usr/bin/env bash
# Builds Tarnek and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNEK_BUILD_TESTS=OFF -DTARNEK_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tarnek tarnek-batch
exec build/release/shell/tarnek "$@"
