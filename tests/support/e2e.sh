# shellcheck shell=bash
# Sourced by the end-to-end scripts (bash): the real program in its own
# Xvfb, driven with xdotool, its widgets found through the accessibility
# tree, and every step a wait for what it needs, with a timeout.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# show_logs: the last lines of every log in $WORK (the program's, the X
# server's), for a failure's message.
show_logs() {
  local log
  for log in "$WORK"/*.log; do
    [ -s "$log" ] && { echo "---- ${log##*/}:"; tail -n 40 "$log"; }
  done
  return 0
}

# Waits for the screen, not for a time, with bounds generous enough for a
# loaded machine; shots are $WORK/NAME.png of the whole screen (ImageMagick's
# import). Each wait gives up (1) after 150 tries, 30 s at the least.
#   same A B: shots A and B are alike to the pixel.
#   settle NAME [FROM]: shots into NAME until two in a row 0.2 s apart are
#     alike and, given FROM, unlike FROM.
#   changed FROM NAME: shots into NAME until one is unlike FROM.
same() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 | cut -d' ' -f1)" = "0" ]; }
settle() {
  import -window root "$WORK/$1.png"
  for _ in $(seq 1 150); do
    sleep 0.2
    cp "$WORK/$1.png" "$WORK/$1.prev.png"
    import -window root "$WORK/$1.png"
    same "$1" "$1.prev" && { [ -z "${2:-}" ] || ! same "$1" "$2"; } && return 0
  done
  return 1
}
changed() {
  for _ in $(seq 1 150); do
    import -window root "$WORK/$2.png"
    same "$2" "$1" || return 0
    sleep 0.2
  done
  return 1
}

# How long a wait allows, in seconds: generous, since a loaded CI machine
# may take many seconds to map a window; TARNEK_E2E_WAIT changes it.
E2E_WAIT=${TARNEK_E2E_WAIT:-60}

# wait_window NAME [SECONDS]: prints the id of the first mapped window whose
# name is exactly NAME, polling until it exists; returns 1 (printing
# nothing) when none has appeared within SECONDS (default E2E_WAIT).
wait_window() {
  local id="" tries=$((${2:-$E2E_WAIT} * 10))
  for _ in $(seq 1 "$tries"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_window_gone NAME [SECONDS]: returns 0 once no mapped window of that
# exact name is left, 1 when one still is after SECONDS.
wait_window_gone() {
  local tries=$((${2:-$E2E_WAIT} * 10))
  for _ in $(seq 1 "$tries"); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# e2e_begin TOOL... [-- TOOL...]: the common start of an end-to-end script.
# A missing tool of the first list skips the test (exit 77), one of the
# list after "--" fails it. Then WORK (a fresh folder), XVFB_PID and
# TARNEK_PID are set, the cleanup is installed (the program and the server
# stopped, WORK removed; KEEP_SHOTS=DIR keeps the screenshots) and Xvfb is
# started.
e2e_begin() {
  local tool missing=77
  for tool in "$@"; do
    [ "$tool" = "--" ] && { missing=1; continue; }
    command -v "$tool" >/dev/null && continue
    if [ "$missing" = 77 ]; then echo "SKIP: $tool is not installed"; else echo "FAIL: $tool is missing"; fi
    exit "$missing"
  done
  WORK=$(mktemp -d)
  XVFB_PID=""
  TARNEK_PID=""
  trap e2e_cleanup EXIT
  start_xvfb "$WORK/xvfb.log" || fail "Xvfb did not start"
}

e2e_cleanup() {
  [ -n "$TARNEK_PID" ] && kill "$TARNEK_PID" 2>/dev/null
  [ -n "${ATSPI_PID:-}" ] && kill "$ATSPI_PID" 2>/dev/null
  [ -n "${DBUS_PID:-}" ] && kill "$DBUS_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  [ -n "${KEEP_SHOTS:-}" ] && mkdir -p "$KEEP_SHOTS" && cp "$WORK"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  rm -rf "$WORK"
}

# fail MESSAGE: the test fails with MESSAGE and the end of every log.
fail() {
  echo "FAIL: $*"
  show_logs
  exit 1
}

# confirm_exit: the "Quit?" box has come, with Yes the focused default;
# Return answers it and the program must then end cleanly (expect_exit).
confirm_exit() {
  a11y wait 'alert:Exit' 'label:Quit?*' >/dev/null || fail "no \"Quit?\" box"
  a11y wait --state focused 'alert:Exit' 'push button:Yes' >/dev/null || fail "Yes of \"Quit?\" has no focus"
  xdotool key Return
  expect_exit
}

# start_tarnek PROGRAM [ARG...]: the program started, its output added to
# WORK/tarnek.log; sets TARNEK_PID and WINDOW, its main window once mapped.
# focus: that window takes the keyboard.
start_tarnek() {
  local deadline=$((SECONDS + E2E_WAIT)) server
  "$@" >>"$WORK/tarnek.log" 2>&1 &
  TARNEK_PID=$!
  while [ "$SECONDS" -lt "$deadline" ]; do
    WINDOW=$(xdotool search --onlyvisible --name '^TarnekWin$' 2>/dev/null | head -1)
    [ -n "$WINDOW" ] && return 0
    if ! kill -0 "$TARNEK_PID" 2>/dev/null; then
      server="the X server on $DISPLAY does not answer"
      xdpyinfo >/dev/null 2>&1 && server="the X server on $DISPLAY answers"
      kill -0 "$XVFB_PID" 2>/dev/null || server="$server (its Xvfb has ended)"
      fail "tarnek ended before its window showed; $server"
    fi
    sleep 0.1
  done
  fail "no window named TarnekWin"
}
focus() { timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }

# expect_exit [SECONDS]: waits for the program (TARNEK_PID) to end, at most
# SECONDS (default E2E_WAIT); fails unless it ended, with status 0.
expect_exit() {
  local tries=$((${1:-$E2E_WAIT} * 10)) status
  for _ in $(seq 1 "$tries"); do
    kill -0 "$TARNEK_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$TARNEK_PID" 2>/dev/null && fail "tarnek still runs after Yes"
  wait "$TARNEK_PID"
  status=$?
  TARNEK_PID=""
  [ "$status" = "0" ] || fail "tarnek ended with status $status"
}

# ---- the program's widgets through the accessibility tree ---------------------
# Menu items and dialog controls are found by role and name (atspi.py), so
# their pixel positions are never written here, and a menu item's greying is
# read from its state.
ATSPI_TOOL="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/atspi.py"

# start_accessibility: a private session bus and accessibility bus, with
# their sockets in WORK, and Qt told to publish its widgets there. Call it
# after e2e_begin and before the program starts; skips (77) without
# dbus, at-spi2-core or python3-pyatspi.
start_accessibility() {
  local bus
  command -v dbus-send >/dev/null || { echo "SKIP: dbus-send is not installed"; exit 77; }
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
  mkdir -m 700 "$WORK/runtime"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  DBUS_PID=${bus##*$'\n'}
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/atspi.log" 2>&1 &
  ATSPI_PID=$!
  for _ in $(seq 1 $((E2E_WAIT * 10))); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && { export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; return 0; }
    sleep 0.1
  done
  fail "the accessibility bus did not start"
}

# a11y COMMAND [OPTIONS] STEP...: atspi.py (its header lists the commands and
# how a STEP names an element); it waits up to E2E_WAIT for the element.
a11y() { TARNEK_E2E_WAIT=$E2E_WAIT /usr/bin/python3 "$ATSPI_TOOL" "$@"; }

# click STEP...: a real mouse click at the centre of the element, once it shows.
click() {
  local x y
  read -r x y < <(a11y centre "$@")
  [ -n "${y:-}" ] || fail "nothing to click: $*"
  xdotool mousemove "$x" "$y" click 1
}

# open_menu MENU: the menu bar's MENU opened with a click; returns once its
# popup shows. close_menu MENU: a click on its title again closes it and
# leaves the menu bar inactive (Esc would leave the bar taking keys).
open_menu() {
  click 'menu bar:' "menu item:$1"
  a11y wait --state showing 'menu bar:' "menu item:$1" 'popup menu:' >/dev/null ||
    fail "the $1 menu did not open"
}
close_menu() {
  click 'menu bar:' "menu item:$1"
  a11y gone 'menu bar:' "menu item:$1" 'popup menu:' || fail "the $1 menu did not close"
}

# pick MENU ITEM: MENU > ITEM with the mouse, as a user picks it; the item
# must be enabled (a click on a greyed one would do nothing).
pick() {
  open_menu "$1"
  expect_item "$1" "$2" enabled
  click 'menu bar:' "menu item:$1" "menu item:$2"
}

# expect_item MENU ITEM enabled|greyed: waits until the item is in that
# state (the program may be a moment behind the key that changed it).
expect_item() {
  local option=--state
  [ "$3" = greyed ] && option=--not
  a11y wait "$option" enabled 'menu bar:' "menu item:$1" "menu item:$2" >/dev/null ||
    fail "$1 > $2 is not $3 (states: $(a11y states --timeout 0 'menu bar:' "menu item:$1" "menu item:$2"))"
}

# ---- the picture ------------------------------------------------------------
shot() { import -window root "$WORK/$1.png"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# plot_colours NAME: distinct strongly coloured values (channels more than 60
# apart, beyond any grey of smoothed text) in the plot area of shot NAME
# (below the caption, inside the margins): the finished section has about 190,
# the start picture and the live plot only black lines on white, none.
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}

# wait_for_section NAME [SECONDS]: shots into NAME until the plot area shows
# the coloured section of a finished run and stands still; 1 when it has not
# within SECONDS (default 120, a run on a loaded machine).
wait_for_section() {
  local deadline=$((SECONDS + ${2:-120}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    shot "$1"
    if [ "$(plot_colours "$1")" -gt 40 ]; then settle "$1"; return; fi  # far from 0 and 190
    sleep 0.2
  done
  return 1
}

# still_for SECONDS NAME: the screen stays exactly shot NAME for SECONDS
# (what a paused run must show); fails at the first shot that differs.
still_for() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -le "$deadline" ]; do
    shot "$2.still"
    same "$2.still" "$2" || fail "the picture changes while it should stand still ($2)"
    sleep 0.2
  done
}
