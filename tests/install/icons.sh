#!/usr/bin/env bash
# The window's icon (the XPM header compiled into the game) is a readable XPM and shows the same
# pixels as the desktop's PNG icon of its size, once the PNG's soft edges are cut at half
# coverage as an XPM must.
#   icons.sh XPM_HEADER PNG_DIR    PNG_DIR holds pellmarsh-<size>.png
set -u
xpm=${1:?usage: icons.sh XPM_HEADER PNG_DIR}
png_dir=${2:?usage: icons.sh XPM_HEADER PNG_DIR}
source "$(dirname "$0")/lib.sh"
install_test_init convert compare identify

[ -f "$xpm" ] || fail "no window icon at $xpm"
size=$(identify -format '%w %h' "xpm:$xpm" 2>"$tmp/identify.log") ||
    fail "the window icon is no readable XPM: $(head -3 "$tmp/identify.log")"
read -r width height <<<"$size"
[ "$width" = "$height" ] || fail "the window icon is $width x $height, not square"
png=$png_dir/pellmarsh-$width.png
[ -f "$png" ] || fail "no ${width}x${width} PNG icon to compare with (is libpng installed?)"

convert "$png" -channel A -threshold 50% +channel -background magenta -flatten "$tmp/png.ppm" &&
    convert "xpm:$xpm" -background magenta -flatten "$tmp/xpm.ppm" ||
    fail "cannot convert the icons for comparison"
differ=$(compare -metric AE "$tmp/png.ppm" "$tmp/xpm.ppm" null: 2>&1)
[ "$differ" = 0 ] || fail "the window icon differs from the ${width}x${width} PNG in $differ pixels"

# Both transparent and drawn pixels: a blank or a full square would also compare equal to a
# broken twin.
colours=$(convert "$tmp/xpm.ppm" -format '%k' info:)
[ "$colours" -gt 4 ] || fail "the window icon has only $colours colours"
grep -q '^"  *c None",$' "$xpm" || fail "the window icon has no transparent colour"
exit 0
