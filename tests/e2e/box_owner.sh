#!/usr/bin/env bash
# Every box belongs to the main window, in every run: the window manager is told so
# (WM_TRANSIENT_FOR) for the Confirm question and for the error box. An error box minimised
# comes back when the main window is activated again, and once it is answered a grade key
# commits: the program is never left refusing input with no box in sight.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# The window id the window manager is told the window $1 belongs to, in xdotool's decimal form.
transient_parent() {
    local hex
    hex=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # //p')
    [ -n "$hex" ] && echo "$((hex))"
}

expect_owned_by_main_window() {
    local box owner
    box=$(wait_for_window "$1")
    owner=$(transient_parent "$box")
    [ "$owner" = "$main_window" ] ||
        fail "run $runs: the box \"$1\" belongs to window ${owner:-none}, not to the main window $main_window"
}

# Answers the open save dialog with a folder that does not exist: the save fails, and the error
# box tells so.
fail_to_save() {
    expect_owned_by_main_window "Save As"
    focus_window "Save As"
    type_text missing/history.txt
    press Return
    wait_for_window_gone "Save As"
}

start_display
for run in $(seq 10); do
    start_zelmo
    press 1
    press alt+s
    fail_to_save
    expect_owned_by_main_window Zelmo
    focus_window Zelmo
    press Return
    wait_for_window_gone Zelmo
    wait_for_active "$main_window"
    # Yes to the question saves, and the save fails the same way.
    press alt+q
    expect_owned_by_main_window Confirm
    focus_window Confirm
    press y
    fail_to_save
    expect_owned_by_main_window Zelmo
    if [ "$run" -eq 1 ]; then
        box=$(visible_window Zelmo)
        xdotool windowminimize --sync "$box"
        wait_until "the error box to be minimised" window_minimised "$box"
        # As a click on the main window's task bar entry does.
        xdotool windowactivate "$main_window"
        wait_until "the error box to come back" window_shown Zelmo
    fi
    focus_window Zelmo
    press Return
    wait_for_window_gone Zelmo
    wait_for_active "$main_window"
    press 2
    press alt+s
    save_as history.txt
    records_file "$scratch/expected" tkf0101a001a tkf0101a002b
    expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
    wait_for_active "$main_window"
    press alt+q
    expect_exit 0
done
