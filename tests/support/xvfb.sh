# shellcheck shell=sh
# Sourced by the tests that need a real X server (POSIX sh: the picture
# tests' runner is sh; the end-to-end scripts add tests/support/e2e.sh).
#
# start_xvfb LOG: starts Xvfb at 1600x900x24 on a free display of its own;
# exports DISPLAY, sets XVFB_PID, and returns 1 when no server is up after
# 20 tries. The caller stops it with: kill "$XVFB_PID".
# The display is named here and taken only when the server's lock file
# holds its own process id and it answers: a server started with
# -displayfd takes no lock, and several of them starting together can
# report a display that answers none of them. -noreset: by default the
# server resets when its last client leaves, and a client connecting then
# is refused (2 in 300 back-to-back connections here), which failed a
# program's start or a screenshot now and then.
start_xvfb() {
  local log=$1 attempt=0 number tries
  while [ "$attempt" -lt 20 ]; do
    attempt=$((attempt + 1))
    number=$((100 + ($$ + attempt * 97) % 800))
    Xvfb ":$number" -screen 0 1600x900x24 -nolisten tcp -noreset >"$log" 2>&1 &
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
