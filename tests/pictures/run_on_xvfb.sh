#!/bin/sh
# Runs a test program under its own Xvfb server; exit 77 (skipped) when
# Xvfb is not installed. The server is stopped by its process id.
program=$1
shift
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
n=91
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
tries=0
while [ ! -e /tmp/.X11-unix/X$n ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
DISPLAY=:$n QT_QPA_PLATFORM=xcb timeout 60 "$program" "$@"
status=$?
kill $server
wait $server 2>/dev/null
exit $status
