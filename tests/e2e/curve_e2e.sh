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
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
e2e_begin Xvfb xdotool -- import convert compare

"$TARNEK" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin)
[ -n "$WINDOW" ] || fail "no window named TarnekWin"

focus() { timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }
shot() { import -window root "$WORK/$1.png"; }
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}
# Ctrl+R and wait for the coloured section of a finished run, standing
# still (shot NAME).
run_to_end() {
  focus
  xdotool key --clearmodifiers ctrl+r
  for _ in $(seq 1 240); do
    sleep 0.5
    shot "$1"
    if [ "$(plot_colours "$1")" -gt 40 ]; then
      settle "$1" || fail "the finished section does not stand still ($1)"
      return 0
    fi
  done
  fail "no coloured section after 120 s ($1)"
}
# Opens Simulation > Parameters... and sets DIALOG, SX and SY: pixels per
# dialog unit across and down, from the dialog's size (460 x 218 units).
open_parameters() {
  focus
  settle before_menu || fail "the window does not stand still before the menu"
  xdotool key --clearmodifiers alt+s
  settle menu before_menu || fail "Alt+S did not open the Simulation menu"
  xdotool mousemove 146 30 click 1  # its first row, "Parameters..." ("p" also names Pause)
  DIALOG=$(wait_window 'Edit parameters')
  [ -n "$DIALOG" ] || fail "the parameter dialog did not open"
  settle dialog_drawn menu || fail "the parameter dialog is not drawn"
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
  settle clicked || fail "the dialog does not stand still after a click"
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
for _ in $(seq 1 150); do
  [ -n "$(xdotool search --onlyvisible --name '^WARNING$' 2>/dev/null | head -1)" ] && break
  [ -z "$(xdotool search --onlyvisible --name '^Edit parameters$' 2>/dev/null | head -1)" ] && break
  sleep 0.2
done
settle closed || fail "the window does not stand still after OK"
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
