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
