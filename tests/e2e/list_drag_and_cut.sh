#!/usr/bin/env bash
# What leaves the history list, by the mouse: a drag out of it copies, so that the records stay
# and what was copied before still reads as it was; the context menu's Cut puts the cut lines on
# the clipboard, and the saved file holds what is left.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

command -v xclip >/dev/null 2>&1 || fail "xclip is not installed (scripts/install-deps.sh test installs it)"

clipboard_holds() {
    xclip -o -selection clipboard -t UTF8_STRING >"$scratch/clipboard" 2>/dev/null &&
        cmp -s "$scratch/clipboard" "$1"
}

expect_clipboard() {
    wait_until "the clipboard to hold $(cat -A "$1")" clipboard_holds "$1"
}

# A point on the history list's first line, and one in its blank middle, far enough from the
# first that a click there and a press on the line make no double click.
list_x=250
list_y=64
blank_x=368
blank_y=212

# Whether Edit1 holds the text of the file $1: the text selected by keys is the X11 selection,
# and the clipboard stays as it was.
edit1_holds() {
    click_field Edit1
    press End shift+Home
    xclip -o -selection primary -t UTF8_STRING >"$scratch/primary" 2>/dev/null &&
        cmp -s "$scratch/primary" "$1"
}

# A drag on X11 owns the XdndSelection while it lasts.
drag_begun() {
    xclip -selection XdndSelection -o -t TARGETS >/dev/null 2>&1
}

# Empties Edit1, selects the whole list and drags it onto Edit1 with the left button, moving a
# few pixels at a time as a hand does.
drag_list_onto_edit1() {
    local start target step
    click_field Edit1
    press BackSpace
    wait_for_colour Edit1 "$light_red"
    click_at "$blank_x" "$blank_y"
    press ctrl+a
    read -r -a start <<<"$(screen_point "$list_x" "$list_y")"
    read -r -a target <<<"$(field_point Edit1)"
    xdotool mousemove "${start[0]}" "${start[1]}" mousedown 1
    # Past the drag distance, then on only once the drag has begun.
    xdotool mousemove "$((start[0] + 10))" "${start[1]}" mousemove "$((start[0] + 20))" "${start[1]}"
    if ! wait_until_quietly drag_begun; then
        xdotool mouseup 1
        return 1
    fi
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$((start[0] + (target[0] - start[0]) * step / 10))" \
            "$((start[1] + (target[1] - start[1]) * step / 10))"
    done
    xdotool mousemove "$((target[0] + 1))" "${target[1]}" mousemove "${target[0]}" "${target[1]}"
    xdotool mouseup 1
}

# A drop needs the window system's answer to the drag before the button is released; one that
# came too late leaves Edit1 empty, and the drag is made again.
drop_first_record_into_edit1() {
    drag_list_onto_edit1
    edit1_holds "$scratch/first"
}

start_display
start_zelmo

press a b c d
wait_for_records 4
printf 'tkf0101a001a\ntkf0101a002b\ntkf0101a003c\ntkf0101a004d\n' >"$scratch/all"
printf 'tkf0101a001a' >"$scratch/first"

# Copied before the drag, read after it.
click_at "$blank_x" "$blank_y"
press ctrl+a ctrl+c
expect_clipboard "$scratch/all"

wait_until "the list's first line to be dropped into Edit1" drop_first_record_into_edit1
wait_for_records 4
expect_clipboard "$scratch/all"

# Lines 2 and 3 selected, then Cut from the menu a right click opens.
click_at "$blank_x" "$blank_y"
press ctrl+Home Down shift+Down shift+Down
xdotool click 3
press t
printf 'tkf0101a002b\ntkf0101a003c\n' >"$scratch/cut"
expect_clipboard "$scratch/cut"
wait_for_records 2

press alt+s
save_as history.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a004d
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_for_active "$main_window"
press alt+q
expect_exit 0
