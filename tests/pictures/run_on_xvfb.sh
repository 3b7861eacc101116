#!/bin/sh
# Runs a test program under its own Xvfb server; exit 77 (skipped) when
# Xvfb is not installed. The server is stopped by its process id.
program=$1
shift
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb /dev/null || { echo "Xvfb did not start"; exit 1; }
QT_QPA_PLATFORM=xcb timeout 60 "$program" "$@"
status=$?
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
exit $status
