#!/usr/bin/env bash
# The real tarnek window in Xvfb: started with a parameter file that does
# not load, it shows the load's box; after a menu opened with Alt+S is
# closed with Esc, Ctrl+R reaches the window at once and the run ends with
# the coloured section. Started with a good file, the picture shows its grid of 150 nodes.
# Usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR. Exit 77 (skipped)
# without Xvfb, xdotool or the accessibility bus.
set -uo pipefail

TARNEK=${1:?usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR}
SOURCE=${2:?usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR}
# shellcheck source=../support/e2e.sh
. "$(dirname "$0")/../support/e2e.sh"
e2e_begin Xvfb xdotool dbus-daemon -- import convert compare
start_accessibility

# ---- a file that does not load: the load's box, then the defaults run ------
sed '5s/.*/abc/' "$SOURCE/tests/fuzz/corpus/params/default.tpf" >"$WORK/bad.tpf"
start_tarnek "$TARNEK" "$WORK/bad.tpf"
a11y wait --state focused 'alert:WARNING' 'push button:OK' >/dev/null || fail "the bad parameter file gave no load box"
xdotool key Return
a11y gone 'alert:WARNING' || fail "the load box did not close"

# ---- Esc closes a menu and the next accelerator works -----------------------
# The menu is opened and closed from the keyboard, as the fault this guards
# against (the accelerator lost after Esc) needs.
focus
xdotool key --clearmodifiers alt+s
a11y wait --state showing 'menu bar:' 'menu item:Simulation' 'popup menu:' >/dev/null ||
  fail "Alt+S did not open the Simulation menu"
xdotool key Escape
a11y gone 'menu bar:' 'menu item:Simulation' 'popup menu:' || fail "Esc did not close the Simulation menu"
xdotool key --clearmodifiers ctrl+r
wait_for_section run || fail "Ctrl+R after Esc did not run the model"
echo "Ctrl+R after Esc ran the model"
kill "$TARNEK_PID"
wait "$TARNEK_PID" 2>/dev/null
TARNEK_PID=""
wait_window_gone TarnekWin || fail "the first program's window outlived it"

# ---- a good file: its grid is the one shown ---------------------------------
sed '5s/.*/150/' "$SOURCE/tests/fuzz/corpus/params/default.tpf" >"$WORK/wide.tpf"
start_tarnek "$TARNEK" "$WORK/wide.tpf"
focus
xdotool key --clearmodifiers ctrl+r
wait_for_section wide || fail "no coloured section with the file's parameters"
a11y wait --timeout 0 'alert:WARNING' 2>/dev/null && fail "a good parameter file gave a box"
DIFF=$(differing_pixels "$WORK/run.png" "$WORK/wide.png")
# 150 nodes in place of 100 redraw the whole section (over 100000 pixels
# differ); the same grid would differ in none.
[ "${DIFF:-0}" -gt 10000 ] || fail "the section of 150 nodes looks like the default one ($DIFF pixels differ)"
echo "PASS"
