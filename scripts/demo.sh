#!/usr/bin/env bash
# Runs the screen saver full screen under Wine for a while and keeps screenshots.
#
#   scripts/demo.sh [SECONDS] [SHOT_FOLDER] [--folder WINDOWS_OR_UNIX_PATH | --no-folder] [--kind N]
#
# By default it shows a copy of the project's own C++ sources (kind 2, subfolders on, by name).
# --no-folder shows the staff roll. It uses a Wine prefix and a settings file of its own,
# so no settings of the user's are read or changed. Without a display it starts a private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

seconds=10
shots=shots
folder=sources   # the project's own sources, copied into the demo folder
kind=2
positional=0
while [ "$#" -gt 0 ]; do
    case "$1" in
        --folder) folder="$2"; shift 2 ;;
        --no-folder) folder=""; shift ;;
        --kind) kind="$2"; shift 2 ;;
        -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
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
ensure_display
trap 'wineserver -k 2>/dev/null || true; stop_private_display' EXIT

demo="$build_dir/demo"
mkdir -p "$demo" "$shots"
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

echo "Tavrelle.scr /s on $DISPLAY for ${seconds}s, text folder: ${folder:-(none: staff roll)}"
wine "$demo/Tavrelle.scr" /s </dev/null >/dev/null 2>&1 &
saver=$!
sleep 2
for i in $(seq -w 1 "$seconds"); do
    import -window root "$shots/shot-$i.png"
    sleep 1
done
kill "$saver" 2>/dev/null || true
echo "screenshots in $shots/"
