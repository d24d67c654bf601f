#!/usr/bin/env bash
# Runs a test program in a lane (lane.sh) whose prefix has no Japanese face:
# the machine's Japanese fonts go from the prefix's lists of fonts found,
# and fontconfig shows Wine nothing but the DejaVu faces.
#
#   no-japanese-faces.sh COMMAND [ARGUMENTS...]   (inside lane.sh)
set -eu
sed -i '/ipafont\|[Gg]othic/d' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
fonts=$PWD/fonts.conf
cat > "$fonts" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$PWD/fontconfig-cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$fonts
exec "$@"
