#!/usr/bin/env bash
# The real tarnek window in Xvfb: a run from Ctrl+R ends with the coloured
# section; a second, slowed run is paused with Space and the Simulation menu
# shows the paused state; Alt+F4 and Yes end the program.
# Usage: window_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb,
# xdotool or the accessibility bus.
set -uo pipefail

TARNEK=${1:?usage: window_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/e2e.sh
. "$(dirname "$0")/../support/e2e.sh"
e2e_begin Xvfb xdotool dbus-daemon -- import convert compare
start_accessibility

start_tarnek "$TARNEK"

# ---- a full run from Ctrl+R -------------------------------------------------
focus
settle start || fail "the window does not stand still after it opened"
START_COLOURS=$(plot_colours start)
xdotool key --clearmodifiers ctrl+r
wait_for_section run || fail "no coloured section after 120 s (at start $START_COLOURS colours)"
echo "finished section: $(plot_colours run) colours in the plot area (at start $START_COLOURS)"

# Idle, the menu offers Run and not Resume.
open_menu Simulation
expect_item Simulation Run enabled
expect_item Simulation Resume greyed
close_menu Simulation

# ---- a slowed run, paused with Space -----------------------------------------
# Delay 30 ms through the Delay dialog: "Delay:" checked, 30 typed, Enter.
pick Simulation Delay...
a11y wait 'dialog:Delay' >/dev/null || fail "the Delay dialog did not open"
click 'dialog:Delay' 'check box:Delay:'
a11y wait --state checked 'dialog:Delay' 'check box:Delay:' >/dev/null || fail "\"Delay:\" is not checked"
click 'dialog:Delay' 'check box:Delay:' '+text:'
a11y wait --state focused 'dialog:Delay' 'check box:Delay:' '+text:' >/dev/null || fail "the delay field has no focus"
xdotool key ctrl+a
xdotool type 30
[ "$(a11y text 'dialog:Delay' 'check box:Delay:' '+text:')" = "30" ] || fail "the delay field does not hold 30"
xdotool key Return
a11y gone 'dialog:Delay' || fail "the Delay dialog did not close"

# Space as soon as the slowed run draws; then the picture must stand still.
focus
settle before_run || fail "the window does not stand still before the second run"
xdotool key --clearmodifiers ctrl+r
changed before_run running || fail "the second run draws nothing"
xdotool key space
expect_item Simulation Resume enabled
settle paused || fail "the picture does not stand still after Space"
still_for 1 paused
open_menu Simulation
expect_item Simulation Run greyed
expect_item Simulation Resume enabled
close_menu Simulation
settle after_menu || fail "the window does not stand still after the menu"

# Ctrl+Space resumes: the live plot goes on.
focus
xdotool key --clearmodifiers ctrl+space
changed after_menu resumed || fail "the run did not go on after Ctrl+Space"
expect_item Simulation Resume greyed
xdotool key Escape
expect_item Simulation Run enabled

# ---- exit through the confirmation -------------------------------------------
focus
xdotool key --clearmodifiers alt+F4
confirm_exit
echo "PASS"
