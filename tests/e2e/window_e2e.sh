#!/usr/bin/env bash
# The real tarnek window in Xvfb: a run from Ctrl+R ends with the coloured
# section; a second, slowed run is paused with Space and the Simulation menu
# shows the paused state; Alt+F4 and Yes end the program.
# Usage: window_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb or xdotool.
set -uo pipefail

TARNEK=${1:?usage: window_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
e2e_begin Xvfb xdotool -- import convert

"$TARNEK" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin) || fail "no window named TarnekWin"

focus() { timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }
shot() { import -window root "$WORK/$1.png"; }
# Distinct colours of the plot area (below the caption, inside the margins)
# that are not white, black or a grey of the text's smoothing.
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}
# Darkest grey level (0 black .. 1 white) of a menu row: enabled text is black, greyed text light.
row_darkness() { convert "$WORK/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:minima]' info:; }
# open_simulation_menu NAME: the menu drawn, in NAME.png.
open_simulation_menu() {
  settle before_menu || fail "the window does not stand still before the menu"
  xdotool mousemove 112 8 click 1
  settle "$1" before_menu || fail "the Simulation menu did not open"
}
# close_menu NAME (the shot of the open menu): a click on the empty part of
# the menu bar closes the menu and leaves the bar inactive (Esc would leave
# the bar active and take the next keys); the window after it in after_menu.png.
close_menu() {
  xdotool mousemove 800 8 click 1
  settle after_menu "$1" || fail "the menu did not close"
}

# ---- a full run from Ctrl+R -------------------------------------------------
focus
settle start || fail "the window does not stand still after it opened"
START_COLOURS=$(plot_colours start)
xdotool key --clearmodifiers ctrl+r
FINISHED=""
for i in $(seq 1 240); do
  sleep 0.5
  shot run
  COLOURS=$(plot_colours run)
  if [ "$COLOURS" -gt 40 ]; then FINISHED=1; break; fi
done
[ -n "$FINISHED" ] || fail "no coloured section after 120 s (colours $COLOURS, at start $START_COLOURS)"
echo "finished section: $COLOURS colours in the plot area (at start $START_COLOURS)"

open_simulation_menu idle_menu
close_menu idle_menu
# Rows of the Simulation menu opened at (112, 8): Run and Resume.
RUN_ROW=150x16+105+67
RESUME_ROW=150x16+105+133

# ---- a slowed run, paused with Space -----------------------------------------
# Delay 30 ms through the Delay dialog: "Delay:" checked, 30 typed, Enter.
focus
settle before_alt || fail "the window does not stand still"
xdotool key --clearmodifiers alt+s
settle alt_menu before_alt || fail "Alt+S did not open the Simulation menu"
xdotool key d
DELAY=$(wait_window Delay)
[ -n "$DELAY" ] || fail "the Delay dialog did not open"
settle delay_open alt_menu || fail "the Delay dialog is not drawn"
xdotool mousemove --window "$DELAY" 40 48 click 1
xdotool mousemove --window "$DELAY" 113 48 click --repeat 2 1
xdotool key ctrl+a
xdotool type 30
shot delay
xdotool key Return
wait_window_gone Delay || fail "the Delay dialog did not close"

# Space as soon as the slowed run draws; then the picture must stand still.
focus
settle before_run || fail "the window does not stand still before the second run"
xdotool key --clearmodifiers ctrl+r
changed before_run running || fail "the second run draws nothing"
xdotool key space
settle paused_a || fail "the picture does not stand still after Space"
sleep 1
shot paused_b
DIFF=$(compare -metric AE "$WORK/paused_a.png" "$WORK/paused_b.png" null: 2>&1 | cut -d' ' -f1)
[ "$DIFF" = "0" ] || fail "the picture changes while paused ($DIFF pixels)"
open_simulation_menu paused_menu
close_menu paused_menu
IDLE_RUN=$(row_darkness idle_menu $RUN_ROW)
IDLE_RESUME=$(row_darkness idle_menu $RESUME_ROW)
PAUSED_RUN=$(row_darkness paused_menu $RUN_ROW)
PAUSED_RESUME=$(row_darkness paused_menu $RESUME_ROW)
echo "menu darkness idle: run $IDLE_RUN resume $IDLE_RESUME; paused: run $PAUSED_RUN resume $PAUSED_RESUME"
awk -v ir="$IDLE_RUN" -v iz="$IDLE_RESUME" -v pr="$PAUSED_RUN" -v pz="$PAUSED_RESUME" \
  'BEGIN { exit !(ir < 0.3 && iz > 0.4 && pr > 0.4 && pz < 0.3) }' ||
  fail "the Simulation menu does not show Run greyed and Resume enabled while paused"

# Ctrl+Space resumes: the live plot goes on.
focus
xdotool key --clearmodifiers ctrl+space
changed after_menu resumed || fail "the run did not go on after Ctrl+Space"
xdotool key Escape

# ---- exit through the confirmation -------------------------------------------
settle stopped || fail "the picture does not stand still after Esc"
focus
xdotool key --clearmodifiers alt+F4
BOX=$(wait_window Exit)
[ -n "$BOX" ] || fail "Alt+F4 did not ask \"Quit?\""
settle exit_box stopped || fail "the Exit box is not drawn"
xdotool key Return  # Yes is the default button
expect_exit
echo "PASS"
