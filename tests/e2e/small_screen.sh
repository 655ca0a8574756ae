#!/usr/bin/env bash
# At scale 2 the 1280 by 1024 screen is 640 by 512 to the window: its place, 197, 116, would
# put Quit and the bottom of the window off the screen. The window keeps its size and moves only
# as far as it takes to lie on the screen, and Quit is there to click.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

zelmo_environment=(QT_SCALE_FACTOR=2)
start_display
start_zelmo

# 575 by 440 at scale 2, against the screen's right and bottom edges: a pixel or two less where
# the frame's own pixels do not scale.
near() {
    [ "$1" -le "$2" ] && [ "$1" -ge $(($2 - 2)) ]
}
read -r -a outer <<<"$(window_outer_geometry "$main_window")"
if ! { near "${outer[2]}" 1150 && near "${outer[3]}" 880 && near $((outer[0] + outer[2])) 1280 &&
    near $((outer[1] + outer[3])) 1024; }; then
    fail "the window's frame is at ${outer[0]},${outer[1]} and ${outer[2]} by ${outer[3]}"
fi

# Quit, 464, 16 to 539, 41 of the client area to the window, is on the screen: a click quits.
read -r -a quit <<<"$(screen_point $((500 * 2)) $((28 * 2)))"
if [ "${quit[0]}" -ge 1280 ] || [ "${quit[1]}" -ge 1024 ]; then
    fail "Quit lies off the screen at ${quit[*]}"
fi
xdotool mousemove "${quit[0]}" "${quit[1]}" click 1
expect_exit 0
