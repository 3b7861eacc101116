#!/usr/bin/env bash
# The real tarnek window in Xvfb: a run from Ctrl+R, then File > "Save Picture
# as..." with the TIFF type and an absolute name typed into the file dialog.
# The written TIFF must be LZW with horizontal differencing, RGB, and hold
# exactly the pixels of the window's client area (the window less its menu
# bar) as a screenshot shows them. Then File > Exit and Yes end the program.
# Usage: save_tiff_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb,
# xdotool, the accessibility bus, ImageMagick's import or tiffinfo. KEEP_SHOTS=DIR keeps the
# screenshots.
set -uo pipefail

TARNEK=${1:?usage: save_tiff_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/e2e.sh
. "$(dirname "$0")/../support/e2e.sh"
e2e_begin Xvfb xdotool dbus-daemon import tiffinfo -- convert compare identify
start_accessibility

# ---- the program ------------------------------------------------------------
start_tarnek "$TARNEK"

# ---- a full run from Ctrl+R ------------------------------------------------
focus
settle start || fail "the window does not stand still after it opened"
xdotool key --clearmodifiers ctrl+r
wait_for_section finished || fail "the run did not end with a coloured section within 120 s"

# The Simulation menu says idle: Run enabled, Stop greyed.
open_menu Simulation
expect_item Simulation Run enabled
expect_item Simulation Stop greyed
close_menu Simulation

# ---- File > Save Picture as..., type TIFF, an absolute name -----------------
DIALOG='dialog:Save Picture'
TYPE=("$DIALOG" 'label:Files of type:' '+combo box:')
NAME=("$DIALOG" 'text:File name:')
open_save_dialog() {
  pick File 'Save Picture as...'
  a11y wait --state focused "${NAME[@]}" >/dev/null || fail "File > Save Picture as... opened no \"Save Picture\" dialog"
}
# The type list is searched by typing: "T" is the one TIFF entry.
choose_tiff_type() {
  click "${TYPE[@]}"
  xdotool key T Return
  a11y wait "$DIALOG" 'combo box:Tiff (*.tiff)' >/dev/null || fail "the TIFF type is not chosen ($(a11y dump --timeout 0 "${TYPE[@]}" | head -1))"
}
# Types $1 over the proposed name, presses Enter and waits until the dialog
# is gone and the file $2 exists and no longer grows.
save_as() {
  click "${NAME[@]}"
  a11y wait --state focused "${NAME[@]}" >/dev/null || fail "the name field has no focus"
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  [ "$(a11y text "${NAME[@]}")" = "$1" ] || fail "the name field does not hold $1"
  # A completion list the dialog still shows for the typed path takes the
  # first Enter; the dialog then stays with the name as typed.
  local tries
  for tries in 1 2 3; do
    xdotool key Return
    a11y gone --timeout $((E2E_WAIT / 3)) "$DIALOG" && break
    [ "$tries" -lt 3 ] && [ "$(a11y text --timeout 0 "${NAME[@]}")" = "$1" ] || fail "the Save Picture dialog did not close"
  done
  local size="" now deadline=$((SECONDS + E2E_WAIT))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(stat -c %s "$2" 2>/dev/null)
    [ -n "$now" ] && [ "$now" != 0 ] && [ "$now" = "$size" ] && return 0
    size=$now
    sleep 0.2
  done
  fail "no complete file $2 after the dialog (in the folder: $(ls "$OUT_DIR" | tr '\n' ' '))"
}
OUT_DIR="$WORK/out"
mkdir -p "$OUT_DIR"
TIFF="$OUT_DIR/section.tif"
open_save_dialog
choose_tiff_type
save_as "$TIFF" "$TIFF"
[ "$(ls "$OUT_DIR")" = "section.tif" ] || fail "the folder holds $(ls "$OUT_DIR" | tr '\n' ' ') instead of section.tif"
settle saved || fail "the window does not stand still after the save"

# ---- the file as an independent reader sees it ------------------------------
INFO=$(tiffinfo "$TIFF" 2>&1) || fail "tiffinfo cannot read the file: $INFO"
echo "$INFO"
grep -q 'Compression Scheme: LZW' <<<"$INFO" || fail "the TIFF is not LZW-compressed"
grep -q 'Predictor: horizontal differencing 2' <<<"$INFO" || fail "the TIFF has no horizontal differencing"
grep -q 'Photometric Interpretation: RGB' <<<"$INFO" || fail "the TIFF is not RGB"
grep -q 'Samples/Pixel: 3' <<<"$INFO" || fail "the TIFF does not have 3 samples per pixel"
grep -q 'Bits/Sample: 8' <<<"$INFO" || fail "the TIFF does not have 8 bits per sample"
grep -q 'Rows/Strip: 1' <<<"$INFO" || fail "the TIFF does not have one row per strip"
grep -q 'Orientation: row 0 top, col 0 lhs' <<<"$INFO" || fail "the TIFF's first row is not the top row"

# ---- the client area on the screen ------------------------------------------
# No window manager: the window has no frame and tarnek's menu bar is drawn
# inside it, at its top. The client area is the widget below the menu bar.
read -r X Y WIDTH HEIGHT <<<"$(a11y extents 'frame:TarnekWin' 'menu bar:' '+filler:')"
[ -n "${HEIGHT:-}" ] || fail "no client area below the menu bar"
CLIENT="${WIDTH}x$HEIGHT+$X+$Y"
TIFF_SIZE=$(identify -format '%wx%h' "$TIFF" 2>/dev/null)
echo "client area $CLIENT, TIFF $TIFF_SIZE"
[ "$TIFF_SIZE" = "${CLIENT%%+*}" ] || fail "the TIFF is $TIFF_SIZE, the client area ${CLIENT%%+*}"
convert "$WORK/saved.png" -crop "$CLIENT" +repage "$WORK/client.png"
DIFF=$(differing_pixels "$TIFF" "$WORK/client.png")
[ "$DIFF" = "0" ] || {
  compare "$TIFF" "$WORK/client.png" "$WORK/difference.png" 2>/dev/null
  fail "the TIFF and the client area on the screen differ in $DIFF pixels"
}
# What was saved is the finished section, without the dialog or the menu.
convert "$WORK/finished.png" -crop "$CLIENT" +repage "$WORK/finished_client.png"
DIFF=$(differing_pixels "$WORK/finished_client.png" "$WORK/client.png")
[ "$DIFF" = "0" ] || fail "the screen after saving differs from the finished section in $DIFF pixels"
echo "TIFF and screen agree in all pixels of the client area"

# ---- a second save: the TIFF type is preselected, the extension added --------
# The dialog proposes the type chosen last; a name typed without extension
# gets the selected type's ".tif".
open_save_dialog
a11y wait --timeout 0 "$DIALOG" 'combo box:Tiff (*.tiff)' >/dev/null || fail "the second dialog does not propose TIFF"
AGAIN="$OUT_DIR/again"
save_as "$AGAIN" "$AGAIN.tif"
[ "$(ls "$OUT_DIR" | tr '\n' ' ')" = "again.tif section.tif " ] ||
  fail "after the second save the folder holds $(ls "$OUT_DIR" | tr '\n' ' ')"
grep -q 'Compression Scheme: LZW' <<<"$(tiffinfo "$AGAIN.tif" 2>&1)" || fail "the second save is not an LZW TIFF"
DIFF=$(differing_pixels "$TIFF" "$AGAIN.tif")
[ "$DIFF" = "0" ] || fail "the second TIFF differs from the first in $DIFF pixels"
echo "second save: TIFF type preselected, again.tif written, same pixels"

# ---- File > Exit, Yes ---------------------------------------------------------
pick File Exit
confirm_exit
echo "PASS"
