#!/usr/bin/env bash
# The window in the window manager's frame: its outer corner and size, frame included, as the
# layout gives them; scroll bars when it is made too small for its controls; and the focus back
# where it was after it has been minimised and restored.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

start_display
start_zelmo

read -r -a outer <<<"$(window_outer_geometry "$main_window")"
[ "${outer[*]}" = "197 116 575 440" ] ||
    fail "the window's frame is at ${outer[0]},${outer[1]} and ${outer[2]} by ${outer[3]}"

# Minimised with the caret behind the text of Edit1, restored: the x lands in Edit1 and makes it
# too long.
click_field Edit1
press End
wait_for_colour Edit1 "$lime"
xdotool windowminimize --sync "$main_window"
wait_until "the window to be minimised" window_minimised "$main_window"
window_shown Zelmof1 && fail "the minimised window is still on the screen"
focus "$main_window"
press x
wait_for_colour Edit1 "$light_red"
press BackSpace
wait_for_colour Edit1 "$lime"

# Too small for its controls, the window shows scroll bars beside and under them: the history
# list's white stops short of the right and bottom edges, where the bars are. The wheel then
# scrolls the controls up: the bottom of the list comes into view.
white=255,255,255
client_pixel() {
    local point
    read -r -a point <<<"$(screen_point "$1" "$2")"
    pixel "${point[0]}" "${point[1]}"
}
client_pixel_is_not() {
    [ "$(client_pixel "$1" "$2")" != "$3" ]
}
xdotool windowsize --sync "$main_window" 300 200
read -r -a client <<<"$(window_geometry "$main_window")"
[ "${client[2]} ${client[3]}" = "300 200" ] || fail "the window is ${client[2]} by ${client[3]}"
read -r -a point <<<"$(screen_point 250 150)"
wait_for_pixel "${point[0]}" "${point[1]}" "$white"
[ "$(client_pixel 297 150)" != "$white" ] || fail "no scroll bar beside the controls"
[ "$(client_pixel 250 197)" != "$white" ] || fail "no scroll bar under the controls"
[ "$(client_pixel 250 180)" = "$white" ] || fail "the history list does not reach down to 180"
read -r -a point <<<"$(screen_point 40 150)"
xdotool mousemove "${point[0]}" "${point[1]}"
for _ in $(seq 10); do
    xdotool click 5
done
wait_until "the controls to scroll up" client_pixel_is_not 250 180 "$white"
