# Sourced by the tests that need a real X server.
#
# start_xvfb LOG: starts Xvfb at 1600x900x24 on a display number the server
# picks itself (-displayfd), so tests running side by side never collide;
# exports DISPLAY, sets XVFB_PID, and returns 1 when the server is not up
# within 10 s. The caller stops it with: kill "$XVFB_PID".
start_xvfb() {
  local log=$1 numberFile number=""
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$numberFile" >"$log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    number=$(tr -dc '0-9' <"$numberFile")
    [ -n "$number" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numberFile"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
}

# Waits for the screen, not for a time, with bounds generous enough for a
# loaded machine; shots are $WORK/NAME.png of the whole screen (ImageMagick's
# import). Each wait gives up (1) after 150 tries, 30 s at the least.
#   same A B: shots A and B are alike to the pixel.
#   settle NAME [FROM]: shots into NAME until two in a row 0.2 s apart are
#     alike and, given FROM, unlike FROM.
#   changed FROM NAME: shots into NAME until one is unlike FROM.
#   visible_window TITLE: prints the id of the mapped window of that title.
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
visible_window() {
  local id=""
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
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
