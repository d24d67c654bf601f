#!/usr/bin/env bash
# CPU of the full-screen saver side by side with a peer scroller and a floor,
# in one run on one 1920x1080 Xvfb:
#   peer     XScreenSaver's fontglide -scroll (Debian xscreensaver-data-extra)
#   floor    one bare whole-screen BitBlt per 10 ms tick, nothing drawn (bench/blit_floor.cpp)
#   saver    Tavrelle.scr /s at speeds 10, 50 and 100 on a copy of the project's
#            sources, each under effect 0 and under the syntax colours (effect 1,
#            "-colours", with its ratio to effect 0 at that speed), and as the staff roll
#   baseline another build of the saver (BASELINE, a .scr), run the same way
#            after each speed, for a before-and-after in one run
# Each runs SECONDS (default 20) after a warm-up. The figure is the CPU of the
# program, its wineserver and the X server together; the ratios are to the
# peer and to the floor of the same run.
#
#   scripts/cpu-compare.sh [SECONDS] [BASELINE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-20}
baseline=${2:+$(realpath "$2")}

bash "$here/setup.sh"
fontglide=/usr/libexec/xscreensaver/fontglide
if [ ! -x "$fontglide" ] || ! command -v bc >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends xscreensaver-data-extra bc >/dev/null
fi
source "$here/wine-env.sh"
configure_and_build >/dev/null
export WINEPREFIX="$build_dir/cpu-wineprefix"
ensure_wine_prefix
unset DISPLAY
XVFB_SIZE=1920x1080x24 ensure_display
case_dir="$build_dir/cpu-compare"
trap 'wineserver -k 2>/dev/null || true; stop_private_display' EXIT

rm -rf "$case_dir"
mkdir -p "$case_dir/texts"
cp "$build_dir/Tavrelle.scr" "$build_dir/bench/blit_floor.exe" "$case_dir/"
# The saver reads the settings file named after itself.
[ -n "$baseline" ] && cp "$baseline" "$case_dir/Baseline.scr"
for part in framework saver library settings; do
    cp "$repo_root/$part"/*.cpp "$repo_root/$part"/*.h "$case_dir/texts/"
done

# Clock ticks of user and system time of the given processes, the X server's included.
ticks() {
    local total=0 p
    for p in "$@" "$private_xvfb_pid"; do
        [ -r "/proc/$p/stat" ] && total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat")))
    done
    echo "$total"
}
# Processes of this run's Wine prefix whose command line matches.
ours() {
    local p
    for p in $(pgrep -f "$1"); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
    done
}
measure() {
    local before after
    before=$(ticks "$@")
    sleep "$seconds"
    after=$(ticks "$@")
    echo $((after - before))
}
seconds_of() { echo "scale=2; $1 / $(getconf CLK_TCK)" | bc; }
ratio() { echo "scale=3; $1 / $2" | bc; }

"$fontglide" -root -scroll >/dev/null 2>&1 &
peer=$!
sleep 3
peer_cpu=$(measure "$peer")
kill "$peer"; wait "$peer" 2>/dev/null || true
echo "cpu peer-fontglide-scroll $(seconds_of "$peer_cpu") s"

# Runs a Wine program full screen, measures it with its wineserver, ends it with a key.
measure_wine() {
    local pattern=$1; shift
    (cd "$case_dir" && exec wine "$@" </dev/null >/dev/null 2>&1) &
    local started=$!
    sleep 4
    local cpu
    cpu=$(measure $(ours "$pattern") $(ours wineserver))
    xdotool key space
    sleep 1
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
    echo "$cpu"
}

floor_cpu=$(measure_wine blit_floor.exe ./blit_floor.exe)
echo "cpu floor $(seconds_of "$floor_cpu") s"
echo "ratio floor/peer $(ratio "$floor_cpu" "$peer_cpu")"

texts="Z:${case_dir//\//\\}\\texts"
for run in 10:0 10:1 50:0 50:1 100:0 100:1 staffroll:0; do
    speed=${run%:*}
    effect=${run#*:}
    folder=$texts
    name=saver-speed$speed
    [ "$effect" = 1 ] && name=$name-colours
    if [ "$speed" = staffroll ]; then folder=; name=saver-staffroll; fi
    printf '[SYSTEM]\r\nTEXT_FOLDER=%s\r\nSCROLL_SPEED=%s\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=2\r\nEFFECT=%s\r\n' \
        "$folder" "${speed/staffroll/100}" "$effect" >"$case_dir/Tavrelle.ini"
    cp "$case_dir/Tavrelle.ini" "$case_dir/Baseline.ini"
    for program in Tavrelle ${baseline:+Baseline}; do
        label=$name
        [ "$program" = Baseline ] && label=baseline-${name#saver-}
        cpu=$(measure_wine "$program.scr /s" "./$program.scr" /s)
        echo "cpu $label $(seconds_of "$cpu") s"
        echo "ratio $label/peer $(ratio "$cpu" "$peer_cpu")"
        echo "ratio $label/floor $(ratio "$cpu" "$floor_cpu")"
        if [ "$program" = Tavrelle ]; then
            if [ "$effect" = 1 ]; then
                echo "ratio $label/saver-speed$speed $(ratio "$cpu" "$effect0_cpu")"
            else
                effect0_cpu=$cpu
            fi
        fi
    done
done
