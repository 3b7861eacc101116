#!/usr/bin/env bash
# The real tarnek window in Xvfb with the real OPM Flow: Ctrl+R runs the
# model, Simulation > Flow Simulation... runs flow, the results window
# opens and its charts show the curves; at exit the work folder is gone.
# Usage: flow_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb,
# xdotool or flow. KEEP_SHOTS=DIR keeps the screenshots.
set -uo pipefail

TARNEK=${1:?usage: flow_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
e2e_begin Xvfb xdotool flow -- import convert

export XDG_CACHE_HOME="$WORK/cache"
unset TARNEK_FLOW
"$TARNEK" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!

WINDOW=$(wait_window TarnekWin)
[ -n "$WINDOW" ] || fail "no window named TarnekWin"
focus() { timeout 30 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }
shot() { import -window root "$WORK/$1.png"; }
# Pixels of a picture within 12% of a colour.
pixels_of() {
  convert "$1" -fuzz 12% -fill black -opaque "$2" -fill white +opaque black \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}

# ---- the model run ------------------------------------------------------------
focus
settle start || fail "the window does not stand still after it opened"
xdotool key --clearmodifiers ctrl+r
FINISHED=""
for _ in $(seq 1 240); do
  sleep 0.5
  shot run
  if [ "$(plot_colours run)" -gt 40 ]; then FINISHED=1; break; fi
done
[ -n "$FINISHED" ] || fail "no coloured section after 120 s"

# ---- Simulation > Flow Simulation... (the menu's last item) ------------------------
settle finished || fail "the finished section does not stand still"
focus
xdotool key --clearmodifiers alt+s
settle menu finished || fail "Alt+S did not open the Simulation menu"
xdotool key Up
settle last_item menu || fail "Up did not move to the menu's last item"
xdotool key Return
PROGRESS=$(wait_window "OPM Flow" 30)
[ -n "$PROGRESS" ] || fail "no progress window"
RESULTS=$(wait_window "OPM Flow Results" 180)
[ -n "$RESULTS" ] || fail "no results window within 180 s"
ls "$XDG_CACHE_HOME"/Tarnek/flow/run-*/SECTION.SMSPEC >/dev/null 2>&1 || fail "no work folder with flow's summary"

# The curves: the first run's colour in the chart area (the top two thirds),
# looked for until the window has drawn them.
for _ in $(seq 1 150); do
  import -window "$RESULTS" "$WORK/results.png"
  read -r WIDTH HEIGHT < <(identify -format '%w %h' "$WORK/results.png")
  convert "$WORK/results.png" -crop "${WIDTH}x$((HEIGHT * 2 / 3))+0+0" +repage "$WORK/charts.png"
  CURVE=$(pixels_of "$WORK/charts.png" "rgb(31,119,180)")
  [ "$CURVE" -gt 1500 ] && break
  sleep 0.2
done
echo "results window ${WIDTH}x${HEIGHT}: $CURVE pixels of the run's curves"
[ "$CURVE" -gt 1500 ] || fail "the charts show no curves ($CURVE pixels)"
[ -n "${KEEP_SHOTS:-}" ] && cp "$WORK/results.png" "$KEEP_SHOTS/flow-results.png"

# ---- exit: the work folder goes ------------------------------------------------------
focus
xdotool key --clearmodifiers alt+F4
BOX=$(wait_window Exit 30)
[ -n "$BOX" ] || fail "Alt+F4 did not ask \"Quit?\""
settle exit_box || fail "the Exit box does not stand still"
xdotool key Return
expect_exit
if ls -d "$XDG_CACHE_HOME"/Tarnek/flow/run-* >/dev/null 2>&1; then fail "the work folder outlived the program"; fi
echo "PASS"
