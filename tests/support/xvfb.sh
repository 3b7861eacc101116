# Sourced by the tests that need a real X server.
#
# start_xvfb LOG: starts Xvfb at 1600x900x24 on a free display of its own;
# exports DISPLAY, sets XVFB_PID, and returns 1 when no server is up after
# 20 tries. The caller stops it with: kill "$XVFB_PID".
# The display is named here and taken only when the server's lock file
# holds its own process id and it answers: a server started with
# -displayfd takes no lock, and several of them starting together can
# report a display that answers none of them.
start_xvfb() {
  local log=$1 attempt=0 number tries
  while [ "$attempt" -lt 20 ]; do
    attempt=$((attempt + 1))
    number=$((100 + ($$ + attempt * 97) % 800))
    Xvfb ":$number" -screen 0 1600x900x24 -nolisten tcp >"$log" 2>&1 &
    XVFB_PID=$!
    tries=0
    while [ "$tries" -lt 150 ] && kill -0 "$XVFB_PID" 2>/dev/null; do
      if [ "$(cat "/tmp/.X$number-lock" 2>/dev/null | tr -dc '0-9')" = "$XVFB_PID" ] &&
         DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        sleep 0.2  # a server that lost the display to another exits at once
        if kill -0 "$XVFB_PID" 2>/dev/null; then
          export DISPLAY=":$number"
          return 0
        fi
      fi
      tries=$((tries + 1))
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  done
  return 1
}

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
