#!/usr/bin/env bash
# Builds everything and runs every test under Wine, with a private Xvfb when
# there is no display. Extra arguments go to ctest (for example -R Library).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh"
source "$here/wine-env.sh"
configure_and_build
ensure_wine_prefix
# The screen and dialog tests run a second time in an English prefix (tests/CMakeLists.txt).
(export WINEPREFIX="$build_dir/wineprefix-en" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8; ensure_wine_prefix)
ensure_display
trap stop_private_display EXIT
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
