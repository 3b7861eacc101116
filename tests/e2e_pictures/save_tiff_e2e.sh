#!/usr/bin/env bash
# The real tarnek window in Xvfb: a run from Ctrl+R, then File > "Save Picture
# as..." with the TIFF type and an absolute name typed into the file dialog.
# The written TIFF must be LZW with horizontal differencing, RGB, and hold
# exactly the pixels of the window's client area (the window less its menu
# bar) as a screenshot shows them. Then File > Exit and Yes end the program.
# Usage: save_tiff_e2e.sh PATH/TO/tarnek. Exit 77 (skipped) without Xvfb,
# xdotool, ImageMagick's import or tiffinfo. KEEP_SHOTS=DIR keeps the
# screenshots.
set -uo pipefail

TARNEK=${1:?usage: save_tiff_e2e.sh PATH/TO/tarnek}
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
e2e_begin Xvfb xdotool import tiffinfo -- convert compare

shot() { import -window root "$WORK/$1.png"; }
# Distinct strongly coloured values in the picture: the finished section has
# many, the start picture and the live plot only black lines on white.
plot_colours() {
  convert "$WORK/$1.png" -crop 1400x620+70+120 +repage -unique-colors -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5; hi = r; lo = r
      if (g > hi) hi = g; if (b > hi) hi = b; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 60) n++ } END { print n + 0 }'
}
# Darkest grey level (0 black .. 1 white) of a rectangle: enabled menu text is black, greyed light.
darkness() { convert "$WORK/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:minima]' info:; }
# "X Y WIDTH HEIGHT" of a window.
geometry() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ { printf "%s ", $2 }'; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# ---- the program ------------------------------------------------------------
"$TARNEK" >"$WORK/tarnek.log" 2>&1 &
TARNEK_PID=$!
WINDOW=$(wait_window TarnekWin) || fail "no window named TarnekWin"
sleep 0.5
focus() { timeout 10 xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the main window"; }

# ---- a full run from Ctrl+R ------------------------------------------------
# The run has ended when the section is coloured and two screenshots half a
# second apart are the same.
focus
xdotool key --clearmodifiers ctrl+r
FINISHED=""
PREVIOUS=""
for i in $(seq 1 240); do
  sleep 0.5
  shot "run$((i % 2))"
  CURRENT="$WORK/run$((i % 2)).png"
  if [ -n "$PREVIOUS" ] && [ "$(plot_colours "run$((i % 2))")" -gt 40 ] &&
     [ "$(differing_pixels "$PREVIOUS" "$CURRENT")" = "0" ]; then
    FINISHED=1
    break
  fi
  PREVIOUS=$CURRENT
done
[ -n "$FINISHED" ] || fail "the run did not end with a coloured section within 120 s"
cp "$CURRENT" "$WORK/finished.png"

# The Simulation menu says idle: Run enabled, Stop greyed. A click on the
# empty part of the menu bar closes it and leaves the bar inactive.
xdotool mousemove 112 8 click 1
settle idle_menu finished || fail "the Simulation menu did not open"
xdotool mousemove 800 8 click 1
settle menu_closed idle_menu || fail "the Simulation menu did not close"
RUN=$(darkness idle_menu 150x16+105+67)
STOP=$(darkness idle_menu 150x16+105+89)
awk -v r="$RUN" -v s="$STOP" 'BEGIN { exit !(r < 0.3 && s > 0.4) }' ||
  fail "the Simulation menu is not idle after the run (Run $RUN, Stop $STOP)"

# ---- File > Save Picture as..., type TIFF, an absolute name -----------------
# "&Save Picture as..." has no accelerator and shares its mnemonic with the
# greyed "&Save"; a menu opened from the keyboard starts on its first enabled
# item, which is this one (Open, New and Save above it are greyed).
DIALOG=""
DIALOG_HEIGHT=""
open_save_dialog() {
  focus
  settle "before_file_menu$1" || fail "the window does not stand still before the File menu"
  xdotool key --clearmodifiers alt+f
  settle "file_menu$1" "before_file_menu$1" || fail "Alt+F did not open the File menu"
  xdotool key Return
  DIALOG=$(wait_window 'Save Picture')
  [ -n "$DIALOG" ] || fail "File > Save Picture as... opened no \"Save Picture\" dialog"
  settle dialog "file_menu$1" || fail "the Save Picture dialog is not drawn"
  read -r _ _ _ DIALOG_HEIGHT <<<"$(geometry "$DIALOG")"
  [ -n "$DIALOG_HEIGHT" ] || fail "no geometry of the Save Picture dialog"
}
# The type combo and the name field sit at the dialog's bottom, 24 and 54
# pixels above its lower edge. The combo's list is searched by typing: "T"
# is the one TIFF entry.
choose_tiff_type() {
  xdotool mousemove --window "$DIALOG" 300 $((DIALOG_HEIGHT - 24)) click 1
  settle type_list dialog || fail "the type list did not open"
  xdotool key T
  settle type_t || fail "the type list does not stand still after T"
  xdotool key Return
  settle type_chosen type_t || fail "Return did not close the type list"
}
# Types $1 over the proposed name, presses Enter and waits until the dialog
# is gone and the file $2 exists and no longer grows.
save_as() {
  xdotool mousemove --window "$DIALOG" 300 $((DIALOG_HEIGHT - 54)) click 1
  settle "name_clicked$3" || fail "the dialog does not stand still after a click"
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  settle "dialog_filled$3" || fail "the dialog does not stand still after typing"
  xdotool key Return
  for _ in $(seq 1 300); do
    [ -s "$2" ] && [ -z "$(xdotool search --name '^Save Picture$' 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -s "$2" ] || fail "no file $2 after the dialog (in the folder: $(ls "$OUT_DIR" | tr '\n' ' '))"
  local size="" now
  for _ in $(seq 1 50); do
    now=$(stat -c %s "$2")
    [ "$now" = "$size" ] && break
    size=$now
    sleep 0.1
  done
}
OUT_DIR="$WORK/out"
mkdir -p "$OUT_DIR"
TIFF="$OUT_DIR/section.tif"
open_save_dialog 1
choose_tiff_type
save_as "$TIFF" "$TIFF" 1
[ "$(ls "$OUT_DIR")" = "section.tif" ] || fail "the folder holds $(ls "$OUT_DIR" | tr '\n' ' ') instead of section.tif"
settle saved || fail "the window does not stand still after the save"

# ---- the file as an independent reader sees it ------------------------------
INFO=$(tiffinfo "$TIFF" 2>&1) || fail "tiffinfo cannot read the file: $INFO"
echo "$INFO"
echo "$INFO" | grep -q 'Compression Scheme: LZW' || fail "the TIFF is not LZW-compressed"
echo "$INFO" | grep -q 'Predictor: horizontal differencing 2' || fail "the TIFF has no horizontal differencing"
echo "$INFO" | grep -q 'Photometric Interpretation: RGB' || fail "the TIFF is not RGB"
echo "$INFO" | grep -q 'Samples/Pixel: 3' || fail "the TIFF does not have 3 samples per pixel"
echo "$INFO" | grep -q 'Bits/Sample: 8' || fail "the TIFF does not have 8 bits per sample"
echo "$INFO" | grep -q 'Rows/Strip: 1' || fail "the TIFF does not have one row per strip"
echo "$INFO" | grep -q 'Orientation: row 0 top, col 0 lhs' || fail "the TIFF's first row is not the top row"

# ---- the client area on the screen ------------------------------------------
# No window manager: the window has no frame and tarnek's menu bar is drawn
# inside it, at its top. The client area starts below the menu bar's bottom
# line: at the window's right edge the rows of the bar's background colour,
# then one row of its line.
read -r X Y WIDTH HEIGHT <<<"$(geometry "$WINDOW")"
[ -n "$HEIGHT" ] || fail "no geometry of the main window"
EDGE=$((X + WIDTH - 1))
MENU_HEIGHT=$(convert "$WORK/saved.png" -crop "1x80+$EDGE+$Y" +repage -depth 8 txt:- |
  awk 'NR == 2 { bar = $2 } NR > 1 && $2 != bar { print NR - 2 + 1; exit }')
MENU_HEIGHT=${MENU_HEIGHT:-0}
TOP=$((Y + MENU_HEIGHT))
[ "$MENU_HEIGHT" -ge 10 ] && [ "$MENU_HEIGHT" -le 60 ] ||
  fail "no menu bar found at the top of the window (height $MENU_HEIGHT)"
CLIENT="${WIDTH}x$((HEIGHT - MENU_HEIGHT))+$X+$TOP"
TIFF_SIZE=$(identify -format '%wx%h' "$TIFF" 2>/dev/null)
echo "window ${WIDTH}x$HEIGHT+$X+$Y, menu bar $MENU_HEIGHT rows, client area $CLIENT, TIFF $TIFF_SIZE"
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
open_save_dialog 2
AGAIN="$OUT_DIR/again"
save_as "$AGAIN" "$AGAIN.tif" 2
[ "$(ls "$OUT_DIR" | tr '\n' ' ')" = "again.tif section.tif " ] ||
  fail "after the second save the folder holds $(ls "$OUT_DIR" | tr '\n' ' ')"
tiffinfo "$AGAIN.tif" 2>&1 | grep -q 'Compression Scheme: LZW' || fail "the second save is not an LZW TIFF"
DIFF=$(differing_pixels "$TIFF" "$AGAIN.tif")
[ "$DIFF" = "0" ] || fail "the second TIFF differs from the first in $DIFF pixels"
echo "second save: TIFF type preselected, again.tif written, same pixels"

# ---- File > Exit, Yes ---------------------------------------------------------
focus
settle before_exit || fail "the window does not stand still before File > Exit"
xdotool key --clearmodifiers alt+f
settle exit_menu before_exit || fail "Alt+F did not open the File menu"
xdotool key x
BOX=$(wait_window Exit)
[ -n "$BOX" ] || fail "File > Exit did not ask \"Quit?\""
settle exit_box exit_menu || fail "the Exit box is not drawn"
xdotool key Return  # Yes is the default button
expect_exit
echo "PASS"
