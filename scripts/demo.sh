#!/usr/bin/env bash
# Runs the screen saver full screen under Wine for a while and keeps screenshots.
#
#   scripts/demo.sh [SECONDS] [SHOT_FOLDER] [--folder WINDOWS_OR_UNIX_PATH | --no-folder] [--kind N]
#                   [--speed N] [--effect N] [--gif FILE [--gif-seconds N]]
#   scripts/demo.sh --pictures FOLDER
#
# By default it shows the files of samples/ (a Shift-JIS Japanese text, a UTF-8 C++ file with
# Japanese comments, a Python file) by name, at the fastest speed, so the second file comes up
# within ten seconds, under the syntax colours (effect 1: the C++ and Python files coloured, the
# text as ever; --effect 0 draws them all in one colour). --no-folder shows the staff roll. --gif
# then records some seconds more (4 unless told) as an animated GIF. --pictures writes the READMEs'
# pictures from the same samples on a private 1024x768 Xvfb, in both languages the program speaks:
# FOLDER/ for README.md in English, FOLDER/ja/ for README.ja.md in Japanese, each scroller.png,
# source.png, syntax-colours.png, syntax-colours-python.png, staff-roll.png, settings-dialog.png
# and about-box.png. It uses Wine prefixes and a settings file of its own, so no settings of the
# user's are read or changed. Without a display it starts a private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

seconds=10
shots=shots
folder=samples
# Every text file (9): the text, the C++ file and the Python file alike.
kind=9
speed=10   # 10 is the fastest pace: three pixels a frame
effect=1   # the syntax colours
gif=
gif_seconds=4
pictures=
positional=0
while [ "$#" -gt 0 ]; do
    case "$1" in
        --folder) folder="$2"; shift 2 ;;
        --no-folder) folder=""; shift ;;
        --kind) kind="$2"; shift 2 ;;
        --speed) speed="$2"; shift 2 ;;
        --effect) effect="$2"; shift 2 ;;
        --gif) gif="$2"; shift 2 ;;
        --gif-seconds) gif_seconds="$2"; shift 2 ;;
        --pictures) pictures="$2"; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *)
            if [ "$positional" -eq 0 ]; then seconds="$1"; else shots="$1"; fi
            positional=$((positional + 1)); shift ;;
    esac
done

step() { echo "demo: $*"; }

# Runs a step with its output in a log, and shows the log's end when it fails.
quietly() {
    local log=$1; shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "demo: failed, the whole output is in $log" >&2
        exit 1
    fi
}

step "checking the Debian packages the build needs (scripts/setup.sh; the first time installs them)"
source "$here/wine-env.sh"
mkdir -p "$build_dir"
quietly "$build_dir/demo-setup.log" bash "$here/setup.sh"
step "building Tavrelle.scr in $build_dir (the first build takes a few minutes)"
quietly "$build_dir/demo-build.log" configure_and_build
export WINEPREFIX="$build_dir/demo-wineprefix"
if [ -f "$WINEPREFIX/system.reg" ]; then
    step "Wine prefix $WINEPREFIX"
else
    step "making the Wine prefix $WINEPREFIX (the first time takes a minute)"
fi
quietly "$build_dir/demo-prefix.log" ensure_wine_prefix
if [ -n "$pictures" ]; then
    # The same screen size on every machine, so the pictures do not change by accident.
    unset DISPLAY
    XVFB_SIZE=1024x768x24
fi
ensure_display
if [ -n "$private_xvfb_pid" ]; then
    step "private Xvfb on display $DISPLAY (${XVFB_SIZE:-1280x1024x24})"
else
    step "on display $DISPLAY"
fi
trap 'wineserver -k 2>/dev/null || true; stop_private_display' EXIT

demo="$build_dir/demo"
mkdir -p "$demo"
cp "$build_dir/Tavrelle.scr" "$demo/Tavrelle.scr"
# The samples lie in the prefix's public documents, so the settings dialog shows a
# folder as a user's would look, not a build path.
samples_unix="$WINEPREFIX/drive_c/users/Public/Documents/samples"
samples_windows='C:\users\Public\Documents\samples'
rm -rf "$samples_unix"
mkdir -p "$samples_unix"
cp "$repo_root/samples/"* "$samples_unix/"
if [ "$folder" = samples ]; then
    folder=$samples_windows
fi
case "$folder" in
    /*) folder="Z:${folder//\//\\}" ;;
esac

# Writes the demo's settings file: $1 folder, $2 kind, $3 speed, $4 effect (0 unless given).
write_settings() {
    printf '[SYSTEM]\r\nTEXT_FOLDER=%s\r\nSCROLL_SPEED=%s\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=%s\r\nMAX_SEARCH_FILE_NUM=200\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\nEFFECT=%s\r\n' \
        "$1" "$3" "$2" "${4:-0}" > "$demo/Tavrelle.ini"
}
write_settings "$folder" "$kind" "$speed" "$effect"
rm -rf "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/Tavrelle

# Waits up to 30 seconds for a top-level X window whose name contains $1.
wait_for_x_window() {
    local tries
    for tries in $(seq 300); do
        xdotool search --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "demo: no window \"$1\" appeared" >&2
    return 1
}

# Records the root window for $2 seconds into the animated GIF $1, at half size.
# Frames are caught raw, as fast as the capture goes, and made smaller afterwards.
record_gif() {
    local frames="$demo/gif-frames" start end count=0 delay
    rm -rf "$frames"; mkdir -p "$frames"
    start=$(date +%s%N)
    end=$((start + $2 * 1000000000))
    while [ "$(date +%s%N)" -lt "$end" ]; do
        import -window root "$frames/$(printf '%05d' "$count").ppm"
        count=$((count + 1))
    done
    # Each frame shows for as long as its capture took, so the speed is the real one.
    delay=$(( ( $(date +%s%N) - start ) / count / 10000000 ))
    convert -delay "$delay" -loop 0 "$frames"/*.ppm -resize 50% -layers Optimize "$1"
    rm -rf "$frames"
    step "animated GIF of $count frames in $1"
}

# Runs the saver full screen with the settings in $demo until its text reaches
# the row $1 of the screen, and keeps the screen in $2.
shoot_saver() {
    wine "$demo/Tavrelle.scr" /s </dev/null >/dev/null 2>&1 &
    local saver=$!
    wait_for_row "$1"
    import -window root "$2"
    kill "$saver" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
}

# Sets win_x, win_y, win_w, win_h to the place of the X window $1 on the screen.
# (xwininfo: xdotool counts a child window's offset twice.)
window_place() {
    local info
    info=$(xwininfo -id "$1")
    win_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    win_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    win_w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    win_h=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Clicks the middle of a dialog's control, given by its place in dialog units
# (left, top, width, height) within a dialog of $1 x $2 units, in the X window $3.
# Wine's frame around the client area: $4 pixels of border, $5 of caption.
click_dialog_control() {
    local units_w=$1 units_h=$2 window=$3 border=$4 caption=$5 x=$6 y=$7 w=$8 h=$9
    window_place "$window"
    local client_w=$((win_w - 2 * border)) client_h=$((win_h - 2 * border - caption))
    xdotool mousemove $((win_x + border + client_w * (2 * x + w) / (2 * units_w))) \
        $((win_y + border + caption + client_h * (2 * y + h) / (2 * units_h))) click 1
}

# Waits up to 60 seconds until the screen shows something in the row $1 (text
# rising from below reaches it).
wait_for_row() {
    local tries
    for tries in $(seq 300); do
        if [ "$(import -window root -crop "${XVFB_SIZE%%x*}x2+0+$1" +repage -format '%[fx:maxima>0]' info: 2>/dev/null)" = 1 ]; then
            return 0
        fi
        sleep 0.2
    done
    echo "demo: nothing reached row $1" >&2
    return 1
}

# One language's pictures into $1: the scroller on the samples, the staff roll, and the
# settings dialog and the About box in Wine's virtual desktop, which, unlike a bare Xvfb,
# draws title bars. $2 and $3 are the two dialogs' captions in that language. The prefix
# and the locale in the environment choose the language.
make_pictures() {
    local out=$1 settings_caption=$2 about_caption=$3
    mkdir -p "$out"
    step "scroller.png: the Shift-JIS text of the samples"
    write_settings "$samples_windows" 0 100
    shoot_saver 60 "$out/scroller.png"
    step "source.png: the C++ file of the samples, with its Japanese comments"
    write_settings "$samples_windows" 2 100
    shoot_saver 30 "$out/source.png"
    step "syntax-colours.png: the C++ file under the syntax colours (effect 1)"
    write_settings "$samples_windows" 2 100 1
    shoot_saver 30 "$out/syntax-colours.png"
    step "syntax-colours-python.png: the Python file under the syntax colours"
    rm -rf "$samples_unix-python"
    mkdir -p "$samples_unix-python"
    cp "$samples_unix/03-tango.py" "$samples_unix-python/"
    write_settings "$samples_windows-python" 8 100 1
    shoot_saver 30 "$out/syntax-colours-python.png"
    step "staff-roll.png: the staff roll, shown when there is nothing to show"
    write_settings "" 7 50
    shoot_saver 120 "$out/staff-roll.png"

    step "settings-dialog.png and about-box.png: the dialogs on a virtual desktop"
    write_settings "$samples_windows" 9 50 1
    wine explorer /desktop=Tavrelle,800x600 "$demo/Tavrelle.scr" </dev/null >/dev/null 2>&1 &
    # Wine gives the dialog an X window of its own inside the desktop's.
    wait_for_x_window "$settings_caption"
    sleep 2
    # The desktop's plain background is trimmed away; a margin of it stays.
    local background
    import -window root -crop 800x600+0+0 +repage "$demo/desktop.png"
    background=$(convert "$demo/desktop.png" -format '%[pixel:p{2,2}]' info:)
    convert "$demo/desktop.png" -trim +repage -bordercolor "$background" -border 16 "$out/settings-dialog.png"
    # The Help button (282, 73, 36, 15 in the 323 x 261 template) opens the About box.
    local dialog
    dialog=$(xdotool search --name "$settings_caption" | head -n 1)
    click_dialog_control 323 261 "$dialog" 3 19 282 73 36 15
    wait_for_x_window "$about_caption"
    sleep 2
    import -window root -crop 800x600+0+0 +repage "$demo/desktop.png"
    # Only the About box: the settings dialog behind it is cut away.
    window_place "$(xdotool search --name "$about_caption" | head -n 1)"
    convert "$demo/desktop.png" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage \
        -bordercolor "$background" -border 16 "$out/about-box.png"
    rm -f "$demo/desktop.png"
    wineserver -k 2>/dev/null || true
    step "pictures in $out/: scroller.png source.png syntax-colours.png syntax-colours-python.png staff-roll.png settings-dialog.png about-box.png"
}

if [ -n "$pictures" ]; then
    step "the English pictures, for README.md"
    (
        export WINEPREFIX="$build_dir/demo-wineprefix-en" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
        quietly "$build_dir/demo-prefix-en.log" ensure_wine_prefix
        samples_unix="$WINEPREFIX/drive_c/users/Public/Documents/samples"
        rm -rf "$samples_unix"
        mkdir -p "$samples_unix"
        cp "$repo_root/samples/"* "$samples_unix/"
        rm -rf "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/Tavrelle
        make_pictures "$pictures" "Tavrelle Settings" "About Tavrelle"
    )
    step "the Japanese pictures, for README.ja.md"
    make_pictures "$pictures/ja" "Tavrelleの設定" "バージョン情報"
    exit 0
fi

mkdir -p "$shots"
if [ -n "$folder" ]; then
    step "showing $folder (kind $kind, by name, speed $speed, effect $effect)"
else
    step "no text folder: the staff roll"
fi
step "running Tavrelle.scr /s for ${seconds}s, a screenshot each second into $shots/"
wine "$demo/Tavrelle.scr" /s </dev/null >/dev/null 2>&1 &
saver=$!
sleep 1
for i in $(seq -w 1 "$seconds"); do
    import -window root "$shots/shot-$i.png"
    sleep 1
done
# After the screenshots, so that the text fills the screen.
if [ -n "$gif" ]; then
    step "recording ${gif_seconds}s of scrolling into $gif"
    record_gif "$gif" "$gif_seconds"
fi
kill "$saver" 2>/dev/null || true
step "screenshots in $shots/: shot-$(seq -w 1 "$seconds" | head -n 1).png to shot-$(seq -w 1 "$seconds" | tail -n 1).png"
