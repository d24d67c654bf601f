#!/usr/bin/env bash
# Builds and runs every benchmark under Wine (a private Xvfb when there is no
# display). Each prints "ratio NAME VALUE" lines: times against a baseline
# measured in the same run. Give benchmark names to run only those.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh"
source "$here/wine-env.sh"
configure_and_build >/dev/null
ensure_wine_prefix
XVFB_SIZE=1920x1080x24 ensure_display
trap stop_private_display EXIT
cd "$build_dir/bench"
if [ "$#" -gt 0 ]; then names=("$@"); else names=(); for f in *_bench.exe; do names+=("${f%.exe}"); done; fi
for name in "${names[@]}"; do
    echo "== $name"
    wine "./$name.exe" </dev/null
done
