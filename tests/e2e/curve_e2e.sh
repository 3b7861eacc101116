#!/usr/bin/env bash
# A sea-level curve chosen through the real "Edit parameters" dialog in
# Xvfb: a run with the sines first, then "From file" in the "Sea-level
# controls", the curve's name typed, OK, and a second run; the section of
# the curve run differs from the sine run's, no warning box appears, and the
# dialog, reopened, still shows the file chosen.
# Usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv. Exit 77 (skipped) without
# Xvfb, xdotool or the accessibility bus.
set -uo pipefail

TARNEK=${1:?usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv}
CURVE=${2:?usage: curve_e2e.sh PATH/TO/tarnek CURVE.csv}
# shellcheck source=../support/e2e.sh
. "$(dirname "$0")/../support/e2e.sh"
e2e_begin Xvfb xdotool dbus-daemon -- import convert compare
start_accessibility

start_tarnek "$TARNEK"

# The sea-level rows of the dialog: the curve file's label comes before its
# field, its Browse..., and the group's own "Sine" and "From file".
DIALOG='dialog:Edit parameters'
SEA_FILE='label:Sea-level curve file (time, m)'
SEA_PERIOD='label:Oscillation amplitude [m]'

run_to_end() {
  focus
  xdotool key --clearmodifiers ctrl+r
  wait_for_section "$1" || fail "no coloured section after 120 s ($1)"
}
open_parameters() {
  pick Simulation Parameters...
  a11y wait --state showing "$DIALOG" 'push button:OK' >/dev/null || fail "the parameter dialog did not open"
}

run_to_end sine

# ---- the curve chosen in the dialog ------------------------------------------
open_parameters
click "$DIALOG" "$SEA_FILE" '+check box:From file'
a11y wait --state checked "$DIALOG" "$SEA_FILE" '+check box:From file' >/dev/null ||
  fail "\"From file\" of the sea-level controls is not checked"
a11y gone "$DIALOG" "$SEA_PERIOD" || fail "the oscillation's rows stay beside \"From file\""
click "$DIALOG" "$SEA_FILE" '+text:'
a11y wait --state focused "$DIALOG" "$SEA_FILE" '+text:' >/dev/null || fail "the curve's field has no focus"
xdotool type --delay 5 "$CURVE"
[ "$(a11y text "$DIALOG" "$SEA_FILE" '+text:')" = "$CURVE" ] || fail "the curve's field does not hold $CURVE"
xdotool key Return            # OK, the default button
a11y gone "$DIALOG" || fail "the dialog is still open after OK"
a11y wait --timeout 0 'alert:WARNING' 2>/dev/null && fail "a WARNING box appeared"

run_to_end curve
a11y wait --timeout 0 'alert:WARNING' 2>/dev/null && fail "a WARNING box appeared during the curve run"
DIFF=$(differing_pixels "$WORK/sine.png" "$WORK/curve.png")
echo "the curve run differs from the sine run in $DIFF pixels"
# Another sea level moves most layers (about 200000 pixels differ), while two
# runs of one parameter set agree to the pixel: 20000 is far from both.
[ "${DIFF%%.*}" -gt 20000 ] 2>/dev/null || fail "the curve run looks like the sine run ($DIFF pixels differ)"

# Reopened, the dialog shows the curve: "From file" checked, the name kept,
# and no oscillation rows for the sea level.
open_parameters
a11y wait --timeout 0 --state checked "$DIALOG" "$SEA_FILE" '+check box:From file' >/dev/null ||
  fail "the reopened dialog does not show \"From file\""
[ "$(a11y text "$DIALOG" "$SEA_FILE" '+text:')" = "$CURVE" ] || fail "the reopened dialog lost the curve's name"
a11y gone --timeout 0 "$DIALOG" "$SEA_PERIOD" || fail "the reopened dialog shows the sea-level oscillation"
xdotool key Escape
a11y gone "$DIALOG" || fail "Esc did not close the dialog"
echo "PASS"
