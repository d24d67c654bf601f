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

ensure_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
    fi
    ensure_font_replacements
}

# The dialogs ask for the proportional "ＭＳ Ｐゴシック". Without a replacement
# Wine falls to a monospaced face, wider than the real one, and cuts labels.
# The monospaced "ＭＳ ゴシック" (the display font's default) is named too, so
# that it does not depend on Wine's fallback. Safe to run again: an existing
# prefix gets the entries once, and the check reads the prefix's own registry.
ensure_font_replacements() {
    if grep -q '^"MS PGothic"="IPAPGothic"' "$WINEPREFIX/user.reg" 2>/dev/null &&
       grep -q '^"MS Gothic"="IPAGothic"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        return
    fi
    local reg="$WINEPREFIX/tavrelle-fonts.reg"
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS PGothic"="IPAPGothic"' \
        '"ＭＳ ゴシック"="IPAGothic"' '"MS Gothic"="IPAGothic"' |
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
    local n
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "${XVFB_SIZE:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
        private_xvfb_pid=$!
        export DISPLAY=":$n"
        local tries
        for tries in $(seq 50); do
            xdpyinfo >/dev/null 2>&1 && return
            sleep 0.1
        done
        kill "$private_xvfb_pid" 2>/dev/null
        private_xvfb_pid=
    done
    echo "cannot start Xvfb" >&2
    return 1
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
