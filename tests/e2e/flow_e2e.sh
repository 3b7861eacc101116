#!/usr/bin/env bash
# The real tarnek window in Xvfb with the real OPM Flow: Ctrl+R runs the
# model, Simulation > Flow Simulation... runs flow, the results window
# opens and its charts show the curves; at exit the work folder is gone.
# Usage: flow_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb,
# xdotool, the accessibility bus or flow. KEEP_SHOTS=DIR keeps the screenshots.
set -uo pipefail

TARNEK=${1:?usage: flow_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/e2e.sh
. "$(dirname "$0")/../support/e2e.sh"
e2e_begin Xvfb xdotool dbus-daemon flow -- import convert identify
start_accessibility

export XDG_CACHE_HOME="$WORK/cache"
unset TARNEK_FLOW
start_tarnek "$TARNEK"
# Pixels of a picture within 12% of a colour: the charts' line colour as
# drawn with antialiasing, which blends its edges into the background.
pixels_of() {
  convert "$1" -fuzz 12% -fill black -opaque "$2" -fill white +opaque black \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}

# ---- the model run ------------------------------------------------------------
expect_item Simulation 'Flow Simulation...' greyed
focus
settle start || fail "the window does not stand still after it opened"
xdotool key --clearmodifiers ctrl+r
wait_for_section finished || fail "no coloured section after 120 s"

# ---- Simulation > Flow Simulation... -----------------------------------------
expect_item Simulation 'Flow Simulation...' enabled
pick Simulation 'Flow Simulation...'
wait_window "OPM Flow" 30 >/dev/null || fail "no progress window"
RESULTS=$(wait_window "OPM Flow Results" 180) || fail "no results window within 180 s"
ls "$XDG_CACHE_HOME"/Tarnek/flow/run-*/SECTION.SMSPEC >/dev/null 2>&1 || fail "no work folder with flow's summary"

# The curves: the first run's colour in the chart area (the top two thirds),
# looked for until the window has drawn them. The curves come to over 4000
# pixels of that colour; 1500 allows a smaller window, not charts without them.
DEADLINE=$((SECONDS + E2E_WAIT))
while :; do
  import -window "$RESULTS" "$WORK/results.png"
  read -r WIDTH HEIGHT < <(identify -format '%w %h' "$WORK/results.png")
  convert "$WORK/results.png" -crop "${WIDTH}x$((HEIGHT * 2 / 3))+0+0" +repage "$WORK/charts.png"
  CURVE=$(pixels_of "$WORK/charts.png" "rgb(31,119,180)")
  [ "$CURVE" -gt 1500 ] || [ "$SECONDS" -ge "$DEADLINE" ] && break
  sleep 0.2
done
echo "results window ${WIDTH}x${HEIGHT}: $CURVE pixels of the run's curves"
[ "$CURVE" -gt 1500 ] || fail "the charts show no curves ($CURVE pixels)"
[ -n "${KEEP_SHOTS:-}" ] && mkdir -p "$KEEP_SHOTS" && cp "$WORK/results.png" "$KEEP_SHOTS/flow-results.png"

# ---- exit: the work folder goes ------------------------------------------------------
focus
xdotool key --clearmodifiers alt+F4
confirm_exit
if ls -d "$XDG_CACHE_HOME"/Tarnek/flow/run-* >/dev/null 2>&1; then fail "the work folder outlived the program"; fi
echo "PASS"
