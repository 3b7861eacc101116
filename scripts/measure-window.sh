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
work=$(mktemp -d)
XVFB_PID=""
TARNEK_PID=""
cleanup() {
  [ -n "$TARNEK_PID" ] && kill "$TARNEK_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../tests/support/xvfb.sh
. "$here/tests/support/xvfb.sh"
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not start"; exit 1; }

args=()
[ -n "$params" ] && args=("$params")
TARNEK_TIMING=1 "$build/shell/tarnek" "${args[@]}" 2>"$work/timing.log" &
TARNEK_PID=$!
window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --name '^TarnekWin$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no window"; exit 1; }
for i in $(seq 1 "$repeats"); do
  before=$(grep -c 'finished picture' "$work/timing.log" || true)
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+r
  for _ in $(seq 1 6000); do
    [ "$(grep -c 'finished picture' "$work/timing.log" || true)" -gt "$before" ] && break
    sleep 0.01
  done
done
echo "desktop program, Ctrl+R to the finished picture on screen (ms):"
grep 'finished picture' "$work/timing.log" | awk '{ print "  " $(NF-1) }'
grep 'picture lock' "$work/timing.log" | sed 's/^/  /' || true

echo "batch tool, run and picture (ms):"
for i in $(seq 1 "$repeats"); do
  pargs=()
  [ -n "$params" ] && pargs=(--params "$params")
  start=$(date +%s%N)
  "$build/batch/tarnek-batch" --quiet "${pargs[@]}" --picture "$work/batch.bmp"
  end=$(date +%s%N)
  echo "  $(( (end - start) / 1000000 ))"
done
