#!/usr/bin/env bash
# The real tarnek window in Xvfb: started with a parameter file that does
# not load, it shows the load's box; after a menu opened with Alt+S is
# closed with Esc, Ctrl+R reaches the window at once and the run ends with
# the coloured section. Started with a good file, the picture shows its grid of 150 nodes.
# Usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR. Exit 77 (skipped)
# without Xvfb or xdotool.
set -uo pipefail

TARNEK=${1:?usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR}
SOURCE=${2:?usage: focus_open_e2e.sh PATH/TO/tarnek SOURCE_DIR}
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
e2e_begin Xvfb xdotool -- import

shot() { import -window root "$WORK/$1.png"; }
# Distinct saturated colours of the plot area: the coloured section.
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}
# wait_for_section NAME: polls screenshots until the section is coloured
# and stands still.
wait_for_section() {
  for _ in $(seq 1 480); do
    shot "$1"
    [ "$(plot_colours "$1")" -gt 40 ] && { settle "$1"; return; }
    sleep 0.25
  done
  return 1
}

# ---- a file that does not load: the load's box, then the defaults run ------
sed '5s/.*/abc/' "$SOURCE/tests/fuzz/corpus/params/default.tpf" >"$WORK/bad.tpf"
"$TARNEK" "$WORK/bad.tpf" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin) || fail "no window named TarnekWin"
BOX=$(wait_window WARNING) || fail "the bad parameter file gave no load box"
timeout 30 xdotool windowfocus --sync "$BOX" || fail "cannot focus the box"
xdotool key Return
wait_window_gone WARNING || fail "the load box did not close"

# ---- Esc closes a menu and the next accelerator works -----------------------
timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"
settle before_menu || fail "the window does not stand still before the menu"
xdotool key --clearmodifiers alt+s
MENU=$(wait_window Simulation 2 || true)
settle menu before_menu || fail "Alt+S did not open the Simulation menu"  # drawn, not only made
xdotool key Escape
xdotool key --clearmodifiers ctrl+r
wait_for_section run || fail "Ctrl+R after Esc did not run the model (menu window: ${MENU:-unnamed})"
echo "Ctrl+R after Esc ran the model"
kill "$TARNEK_PID"
wait "$TARNEK_PID" 2>/dev/null
TARNEK_PID=""

# ---- a good file: its grid is the one shown ---------------------------------
sed '5s/.*/150/' "$SOURCE/tests/fuzz/corpus/params/default.tpf" >"$WORK/wide.tpf"
"$TARNEK" "$WORK/wide.tpf" >"$WORK/tarnek2.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin) || fail "no window named TarnekWin"
timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"
xdotool key --clearmodifiers ctrl+r
wait_for_section wide || fail "no coloured section with the file's parameters"
xdotool search --name '^WARNING$' >/dev/null 2>&1 && fail "a good parameter file gave a box"
DIFF=$(compare -metric AE "$WORK/run.png" "$WORK/wide.png" null: 2>&1 | cut -d' ' -f1)
[ "${DIFF:-0}" -gt 10000 ] || fail "the section of 150 nodes looks like the default one ($DIFF pixels differ)"
echo "PASS"
