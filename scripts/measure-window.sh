#!/usr/bin/env bash
# Measures the desktop program's whole road of a run in a real X server:
# from Ctrl+R to the finished picture on screen, as the program itself
# reports it with TARNEK_TIMING set, against the batch tool's run and
# picture of the same parameter set.
# Usage: scripts/measure-window.sh BUILD_DIR [PARAMS.tpf] [REPEATS]
set -euo pipefail
build=${1:?usage: measure-window.sh BUILD_DIR [PARAMS.tpf] [REPEATS]}
params=${2:-}
repeats=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/support/e2e.sh
. "$here/tests/support/e2e.sh"
e2e_begin Xvfb xdotool

args=()
[ -n "$params" ] && args=("$params")
TARNEK_TIMING=1 "$build/shell/tarnek" "${args[@]}" 2>"$WORK/timing.log" &
TARNEK_PID=$!
window=$(wait_window TarnekWin) || fail "no window named TarnekWin"
for _ in $(seq 1 "$repeats"); do
  before=$(grep -c 'finished picture' "$WORK/timing.log" || true)
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+r
  for _ in $(seq 1 6000); do
    [ "$(grep -c 'finished picture' "$WORK/timing.log" || true)" -gt "$before" ] && break
    sleep 0.01
  done
done
echo "desktop program, Ctrl+R to the finished picture on screen (ms):"
grep 'finished picture' "$WORK/timing.log" | awk '{ print "  " $(NF-1) }'
grep 'picture lock' "$WORK/timing.log" | sed 's/^/  /' || true

echo "batch tool, run and picture (ms):"
for _ in $(seq 1 "$repeats"); do
  pargs=()
  [ -n "$params" ] && pargs=(--params "$params")
  start=$(date +%s%N)
  "$build/batch/tarnek-batch" --quiet "${pargs[@]}" --picture "$WORK/batch.bmp"
  end=$(date +%s%N)
  echo "  $(( (end - start) / 1000000 ))"
done
