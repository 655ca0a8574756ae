#!/usr/bin/env bash
# At a scale of 2 the task bar shows the icon at twice its size: the window must offer a picture
# of that size, not only the 32-pixel one for the desktop to blow up.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# The sizes of the images in a window's _NET_WM_ICON, one "width,height" a line.
window_icon_sizes() {
    # xprop stops at 250000 bytes unless told: the larger images lie beyond.
    xprop -len 4000000 -id "$1" 32c _NET_WM_ICON 2>/dev/null |
        sed -n 's/^_NET_WM_ICON(CARDINAL) = //p' | tr -d ' ' | tr , '\n' |
        awk 'skip > 0 { skip--; next }
             width == "" { width = $1; next }
             { print width "," $1; skip = width * $1; width = "" }'
}

start_display
zelmo_environment=(QT_SCALE_FACTOR=2)
start_zelmo

wait_until "the window's icon" window_has_icon "$main_window"
sizes=$(window_icon_sizes "$main_window")
echo "icon sizes offered: $(paste -sd ' ' <<<"$sizes")"
largest=0
while IFS=, read -r width height; do
    [ "$width" = "$height" ] || fail "the icon has an image of $width by $height"
    [ "$width" -gt "$largest" ] && largest=$width
done <<<"$sizes"
[ "$largest" -ge 64 ] || fail "the largest icon image is $largest pixels: a scaled task bar blows it up"
