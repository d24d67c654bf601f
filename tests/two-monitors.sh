#!/usr/bin/env bash
# Runs a test program on a display of two monitors side by side, 1280x1024
# (primary) and 1024x768 to its right: Xephyr with Xinerama, shown on the
# current display. Run it in a lane of its own (tests/lane.sh): the program
# uses the lane's fresh prefix, because a prefix's desktop keeps the monitor
# layout of the display it started on.
#
#   two-monitors.sh PROGRAM [ARGUMENTS...]
set -u
program=$1
shift
source "$(dirname "$0")/../scripts/x-server.sh"
if ! start_x_server Xephyr +xinerama -screen 1280x1024 -screen 1024x768 -nolisten tcp -ac; then
    echo "two-monitors.sh: Xephyr did not start" >&2
    exit 1
fi
DISPLAY=$x_display wine "$program" "$@" </dev/null
code=$?
wineserver -k 2>/dev/null
kill "$x_pid" 2>/dev/null
wait "$x_pid" 2>/dev/null
exit "$code"
