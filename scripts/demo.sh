#!/usr/bin/env bash
# Runs the screen saver full screen under Wine for a while and keeps screenshots.
#
#   scripts/demo.sh [SECONDS] [SHOT_FOLDER] [--folder WINDOWS_OR_UNIX_PATH | --no-folder] [--kind N]
#                   [--gif FILE [--gif-seconds N]]
#   scripts/demo.sh --pictures FOLDER
#
# By default it shows a copy of the project's own C++ sources (kind 2, subfolders on, by name).
# --no-folder shows the staff roll. --gif then records some seconds more (4 unless told) as an
# animated GIF. --pictures writes the README's pictures, scroller.png and settings-dialog.png,
# on a private 1024x768 Xvfb, and runs nothing else. It uses a Wine prefix and a settings file
# of its own, so no settings of the user's are read or changed. Without a display it starts a
# private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

seconds=10
shots=shots
folder=sources   # the project's own sources, copied into the demo folder
kind=2
gif=
gif_seconds=4
pictures=
positional=0
while [ "$#" -gt 0 ]; do
    case "$1" in
        --folder) folder="$2"; shift 2 ;;
        --no-folder) folder=""; shift ;;
        --kind) kind="$2"; shift 2 ;;
        --gif) gif="$2"; shift 2 ;;
        --gif-seconds) gif_seconds="$2"; shift 2 ;;
        --pictures) pictures="$2"; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
        *)
            if [ "$positional" -eq 0 ]; then seconds="$1"; else shots="$1"; fi
            positional=$((positional + 1)); shift ;;
    esac
done

bash "$here/setup.sh"
source "$here/wine-env.sh"
configure_and_build >/dev/null
export WINEPREFIX="$build_dir/demo-wineprefix"
ensure_wine_prefix
if [ -n "$pictures" ]; then
    # The same screen size on every machine, so the pictures do not change by accident.
    unset DISPLAY
    XVFB_SIZE=1024x768x24
fi
ensure_display
trap 'wineserver -k 2>/dev/null || true; stop_private_display' EXIT

demo="$build_dir/demo"
mkdir -p "$demo"
cp "$build_dir/Tavrelle.scr" "$demo/Tavrelle.scr"
if [ "$folder" = sources ]; then
    # A copy, so that the walk sees the sources and not the build folders beside them.
    rm -rf "$demo/sources"
    for part in framework saver library settings tests bench; do
        mkdir -p "$demo/sources/$part"
        cp "$repo_root/$part"/*.cpp "$repo_root/$part"/*.h "$demo/sources/$part/" 2>/dev/null || true
    done
    folder="$demo/sources"
fi
case "$folder" in
    /*) folder="Z:${folder//\//\\}" ;;
esac
printf '[SYSTEM]\r\nTEXT_FOLDER=%s\r\nSCROLL_SPEED=50\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=%s\r\nMAX_SEARCH_FILE_NUM=200\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\n' \
    "$folder" "$kind" > "$demo/Tavrelle.ini"
rm -rf "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/Tavrelle

# Waits up to 30 seconds for a top-level X window whose name contains $1.
wait_for_x_window() {
    local tries
    for tries in $(seq 300); do
        xdotool search --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "no window \"$1\" appeared" >&2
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
    echo "animated GIF of $count frames in $1"
}

# The README's pictures: the scroller on this project's sources, and the settings
# dialog in Wine's virtual desktop, which, unlike a bare Xvfb, draws title bars.
make_pictures() {
    local out=$1
    mkdir -p "$out"
    # One source file whose first screens hold Japanese text (the credits table).
    local shown="$demo/picture-source"
    rm -rf "$shown"; mkdir -p "$shown"
    cp "$repo_root/saver/StaffRoll.cpp" "$shown/"
    printf '[SYSTEM]\r\nTEXT_FOLDER=Z:%s\r\nSCROLL_SPEED=50\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=2\r\n' \
        "${shown//\//\\}" > "$demo/Tavrelle.ini"
    wine "$demo/Tavrelle.scr" /s </dev/null >/dev/null 2>&1 &
    local saver=$!
    sleep 9
    import -window root "$out/scroller.png"
    kill "$saver" 2>/dev/null || true
    wineserver -k 2>/dev/null || true

    # A settings file as a user might keep it, so the picture shows no build path.
    local dialog="$demo/dialog"
    mkdir -p "$dialog"
    cp "$build_dir/Tavrelle.scr" "$dialog/Tavrelle.scr"
    printf '[SYSTEM]\r\nTEXT_FOLDER=C:\\Users\\Public\\Documents\\Source\r\nSCROLL_SPEED=50\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=2\r\nMAX_SEARCH_FILE_NUM=200\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\n' \
        > "$dialog/Tavrelle.ini"
    wine explorer /desktop=Tavrelle,800x600 "$dialog/Tavrelle.scr" </dev/null >/dev/null 2>&1 &
    # Wine gives the dialog an X window of its own inside the desktop's.
    wait_for_x_window "Tavrelleの設定"
    sleep 2
    # The desktop's plain background is trimmed away; a margin of it stays.
    local background
    import -window root -crop 800x600+0+0 +repage "$demo/desktop.png"
    background=$(convert "$demo/desktop.png" -format '%[pixel:p{2,2}]' info:)
    convert "$demo/desktop.png" -trim +repage -bordercolor "$background" -border 16 "$out/settings-dialog.png"
    rm -f "$demo/desktop.png"
    wineserver -k 2>/dev/null || true
    echo "pictures in $out/: scroller.png settings-dialog.png"
}

if [ -n "$pictures" ]; then
    make_pictures "$pictures"
    exit 0
fi

mkdir -p "$shots"
echo "Tavrelle.scr /s on $DISPLAY for ${seconds}s, text folder: ${folder:-(none: staff roll)}"
wine "$demo/Tavrelle.scr" /s </dev/null >/dev/null 2>&1 &
saver=$!
sleep 2
for i in $(seq -w 1 "$seconds"); do
    import -window root "$shots/shot-$i.png"
    sleep 1
done
# After the screenshots, so that the text fills the screen.
if [ -n "$gif" ]; then
    record_gif "$gif" "$gif_seconds"
fi
kill "$saver" 2>/dev/null || true
echo "screenshots in $shots/"
