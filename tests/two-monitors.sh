#!/bin/sh
# Runs a test program on a display of two monitors side by side, 1280x1024
# (primary) and 1024x768 to its right: Xephyr with Xinerama, shown on the
# current display. The program gets a Wine prefix of its own, because a
# prefix's desktop keeps the monitor layout of the display it started on.
#
#   two-monitors.sh PROGRAM [ARGUMENTS...]
set -u
program=$1
shift
prefix="$WINEPREFIX-two-monitors"
n=140
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xephyr ":$n" +xinerama -screen 1280x1024 -screen 1024x768 -nolisten tcp -ac >/dev/null 2>&1 &
xephyr=$!
tries=0
until xdpyinfo -display ":$n" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "two-monitors.sh: Xephyr did not start on :$n" >&2
        kill "$xephyr" 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
if [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
fi
DISPLAY=":$n" WINEPREFIX="$prefix" wine "$program" "$@" </dev/null
code=$?
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
kill "$xephyr" 2>/dev/null
wait "$xephyr" 2>/dev/null
exit "$code"
