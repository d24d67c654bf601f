# Sourced by the scripts: a private 32-bit Wine prefix in build/ and a
# Japanese locale, so that the ANSI code page is 932.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# TAVRELLE_BUILD_DIR lets several work trees or developers build side by side.
build_dir="${TAVRELLE_BUILD_DIR:-$repo_root/build}"
export WINEPREFIX="$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
source "$repo_root/scripts/x-server.sh"

ensure_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    ensure_prefix_settings
}

# What every prefix of the project sets beyond Wine's defaults. The dialogs
# ask for the proportional "ＭＳ Ｐゴシック"; without a replacement Wine falls to
# a monospaced face, wider than the real one, and cuts labels. The monospaced
# "ＭＳ ゴシック" (the display font's default) is named too, so that it does not
# depend on Wine's fallback. Windows are unmanaged: with no window manager
# (Xvfb) Wine waits two seconds for one whenever a managed window is hidden
# or destroyed, which is most of the time of the dialog and screen tests.
# Wine's own fonts (Debian's fonts-wine: Marlett for the title bar's buttons,
# Tahoma for an English system's dialogs) lie where this Wine does not look,
# so the prefix names their folder.
# The Latin monospace face an English system draws in here (DejaVu Sans Mono,
# for want of Consolas and Courier New) is linked to the Japanese one, as
# Windows links its Latin faces to MS Gothic, so that Japanese text in it
# shows its glyphs.
# Safe to run again: the entries are imported once, and the check reads the
# prefix's own registry.
ensure_prefix_settings() {
    if grep -q '^"MS PGothic"="IPAPGothic"' "$WINEPREFIX/user.reg" 2>/dev/null &&
       grep -q '^"MS Gothic"="IPAGothic"' "$WINEPREFIX/user.reg" 2>/dev/null &&
       grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null &&
       grep -qF '"Path"="Z:\\usr\\share\\wine\\fonts"' "$WINEPREFIX/user.reg" 2>/dev/null &&
       grep -q '^"DejaVu Sans Mono Bold Oblique"=' "$WINEPREFIX/system.reg" 2>/dev/null; then
        return
    fi
    # The link is "ipag.ttf,IPAGothic", a multi-string in UTF-16, for each style,
# as Wine links a face by its full name.
    local reg="$WINEPREFIX/tavrelle-settings.reg"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS PGothic"="IPAPGothic"' \
        '"ＭＳ ゴシック"="IPAGothic"' '"MS Gothic"="IPAGothic"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
        '"Managed"="N"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts]' \
        '"Path"="Z:\\usr\\share\\wine\\fonts"' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
        '"DejaVu Sans Mono"=hex(7):69,00,70,00,61,00,67,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00' \
        '"DejaVu Sans Mono Oblique"=hex(7):69,00,70,00,61,00,67,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00' \
        '"DejaVu Sans Mono Bold"=hex(7):69,00,70,00,61,00,67,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00' \
        '"DejaVu Sans Mono Bold Oblique"=hex(7):69,00,70,00,61,00,67,00,2e,00,74,00,74,00,66,00,2c,00,49,00,50,00,41,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00' |
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } > "$reg"
    wine reg import "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
    rm -f "$reg"
    # The registry reaches user.reg when the server ends; the check above reads it.
    wineserver -w
}

# Starts a private Xvfb when there is no display; stop_private_display ends it.
private_xvfb_pid=
ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return
    fi
    if ! start_x_server Xvfb -screen 0 "${XVFB_SIZE:-1280x1024x24}" -nolisten tcp; then
        echo "cannot start Xvfb" >&2
        return 1
    fi
    private_xvfb_pid=$x_pid
    export DISPLAY=$x_display
}

stop_private_display() {
    if [ -n "$private_xvfb_pid" ]; then
        kill "$private_xvfb_pid" 2>/dev/null
        wait "$private_xvfb_pid" 2>/dev/null
        private_xvfb_pid=
    fi
}

configure_and_build() {
    cmake -S "$repo_root" -B "$build_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" -j "$(nproc)"
}
