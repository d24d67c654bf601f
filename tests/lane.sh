#!/usr/bin/env bash
# Runs a test program in a lane of its own: a private Xvfb and a fresh copy
# of the Wine prefix named by WINEPREFIX, so that programs running side by
# side share no focus, no pointer, no desktop and no prefix state (the
# registry, the system folder, the temporary folder, the wineserver).
#
#   lane.sh NAME COMMAND [ARGUMENTS...]
#
# The lane is WINEPREFIX-lanes/NAME: its prefix, removed when the command
# ends, and the folder the command runs in, kept (screenshots a test saves
# land there). COMMAND runs with DISPLAY and WINEPREFIX set to the lane's;
# the exit code is the command's.
set -u
name=$1
shift
source "$(dirname "$0")/../scripts/x-server.sh"
base=$WINEPREFIX
lane="$base-lanes/$name"
if [ ! -f "$base/system.reg" ]; then
    echo "lane.sh: no Wine prefix at $base (scripts/test.sh makes it)" >&2
    exit 1
fi

# A fresh copy each run, so that no run sees what an earlier one left. The
# system folder (most of a prefix's size) is linked, not copied: Wine writes
# into none of the files wineboot put there, and what the tests write there
# are files of their own. The base prefix may be in use by tests that run
# meanwhile: their temporary files are not taken along.
rm -rf "$lane"
mkdir -p "$lane/prefix" "$lane/work"
tar -C "$base" --exclude=./drive_c/windows/system32 --exclude='./drive_c/users/*/Temp/*' \
    --warning=no-file-changed --warning=no-file-removed -cf - . | tar -C "$lane/prefix" -xf -
cp -al "$base/drive_c/windows/system32" "$lane/prefix/drive_c/windows/" || exit 1

if ! start_x_server Xvfb -screen 0 "${XVFB_SIZE:-1280x1024x24}" -nolisten tcp; then
    echo "lane.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=$x_display WINEPREFIX="$lane/prefix"
cd "$lane/work" || exit 1

# The lane's processes go with it, also when ctest ends it at its time-out.
end_lane() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    kill "$x_pid" 2>/dev/null
    wait "$x_pid" 2>/dev/null
    rm -rf "$lane/prefix"
}
trap 'kill "$command_pid" 2>/dev/null; end_lane; exit 124' TERM INT
"$@" </dev/null &
command_pid=$!
wait "$command_pid"
code=$?
end_lane
exit "$code"
