#!/usr/bin/env bash
# Runs a test program on a display of two monitors side by side, 1280x1024
# (primary) and 1024x768 to its right: Xephyr with Xinerama, shown on the
# current display. The program gets a Wine prefix of its own, because a
# prefix's desktop keeps the monitor layout of the display it started on.
#
#   two-monitors.sh PROGRAM [ARGUMENTS...]
set -u
program=$1
shift
source "$(dirname "$0")/../scripts/x-server.sh"
prefix="$WINEPREFIX-two-monitors"
if ! start_x_server Xephyr +xinerama -screen 1280x1024 -screen 1024x768 -nolisten tcp -ac; then
    echo "two-monitors.sh: Xephyr did not start" >&2
    exit 1
fi
# A copy made before the test prefix gained its settings is made again.
if [ ! -f "$prefix/system.reg" ] || ! grep -q '^"Managed"="N"' "$prefix/user.reg" 2>/dev/null; then
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
fi
DISPLAY=$x_display WINEPREFIX="$prefix" wine "$program" "$@" </dev/null
code=$?
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
kill "$x_pid" 2>/dev/null
wait "$x_pid" 2>/dev/null
exit "$code"
