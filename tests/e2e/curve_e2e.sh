#!/usr/bin/env bash
# A sea-level curve chosen through the real "Edit parameters" dialog in
# Xvfb: a run with the sines first, then "From file" in the "Sea-level
# controls", the curve's name typed, OK, and a second run; the section of
# the curve run differs from the sine run's, no warning box appears, and the
# dialog, reopened, still shows the file chosen.
# Usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv. Exit 77 (skipped) without Xvfb or xdotool.
set -uo pipefail

TARNEK=${1:?usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv}
CURVE=${2:?usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
for tool in import convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: ImageMagick ($tool) is missing"; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=""
TARNEK_PID=""
cleanup() {
  [ -n "$TARNEK_PID" ] && kill "$TARNEK_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -n "${KEEP_SHOTS:-}" ] && cp "$WORK"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  exit 1
}

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$WORK/xvfb.log" || fail "Xvfb did not start"

"$TARNEK" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin)
[ -n "$WINDOW" ] || fail "no window named TarnekWin"
sleep 0.5

focus() { timeout 10 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }
shot() { import -window root "$WORK/$1.png"; }
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}
# Ctrl+R and wait for the coloured section of a finished run (shot NAME).
run_to_end() {
  focus
  xdotool key --clearmodifiers ctrl+r
  for _ in $(seq 1 120); do
    sleep 0.5
    shot "$1"
    [ "$(plot_colours "$1")" -gt 40 ] && return 0
  done
  fail "no coloured section after 60 s ($1)"
}
# Opens Simulation > Parameters... and sets DIALOG, SX and SY: pixels per
# dialog unit across and down, from the dialog's size (460 x 218 units).
open_parameters() {
  focus
  xdotool key --clearmodifiers alt+s
  sleep 0.4
  xdotool mousemove 146 30 click 1  # its first row, "Parameters..." ("p" also names Pause)
  DIALOG=$(wait_window 'Edit parameters')
  [ -n "$DIALOG" ] || fail "the parameter dialog did not open"
  sleep 0.5
  local size
  size=$(xdotool getwindowgeometry --shell "$DIALOG" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')
  SX=$(echo "$size" | awk -F'[= ]' '{ print $2 / 460 }')
  SY=$(echo "$size" | awk -F'[= ]' '{ print $4 / 218 }')
}
# Clicks the dialog at dialog units (X, Y).
click_units() {
  local x y
  x=$(awk -v u="$1" -v s="$SX" 'BEGIN { printf "%d", u * s }')
  y=$(awk -v u="$2" -v s="$SY" 'BEGIN { printf "%d", u * s }')
  xdotool mousemove --window "$DIALOG" "$x" "$y" click 1
  sleep 0.2
}

run_to_end sine

# ---- the curve chosen in the dialog ------------------------------------------
open_parameters
shot dialog_sine
click_units 390 118           # "From file" of the sea-level controls
click_units 250 136           # the name field that took the oscillation's place
xdotool type --delay 5 "$CURVE"
shot dialog_file
xdotool key Return            # OK, the default button
sleep 0.8
[ -z "$(xdotool search --name '^WARNING$' 2>/dev/null | head -1)" ] || fail "a WARNING box appeared"
[ -z "$(xdotool search --name '^Edit parameters$' 2>/dev/null | head -1)" ] || fail "the dialog is still open"

run_to_end curve
DIFF=$(compare -metric AE "$WORK/sine.png" "$WORK/curve.png" null: 2>&1 | cut -d' ' -f1)
echo "the curve run differs from the sine run in $DIFF pixels"
[ "${DIFF%%.*}" -gt 20000 ] 2>/dev/null || fail "the curve run looks like the sine run ($DIFF pixels differ)"

# Reopened, the dialog shows the curve: its "From file" rows and no period field.
open_parameters
shot dialog_again
DIFF_DIALOG=$(compare -metric AE "$WORK/dialog_sine.png" "$WORK/dialog_again.png" null: 2>&1 | cut -d' ' -f1)
[ "${DIFF_DIALOG%%.*}" -gt 500 ] 2>/dev/null || fail "the reopened dialog looks like the sine dialog"
xdotool key Escape
sleep 0.3
echo "PASS"
