#!/usr/bin/env bash
# One round of grading from the keyboard: digit keys typed as letters, refused keys, Remove Last
# between two grades, Save through the real file dialog, then Quit without a question.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

start_display
start_zelmo

# Alt+S first, while Save is disabled: were a dialog to open, the grades would not reach the
# window. f, 6 and A are refused; Alt+R takes away 003c, typed just before it in the same burst.
press alt+s 1 2 f 3 alt+r 6 4 A 5 alt+s

# The dialog's frame sits halfway across the screen and a third of the way down.
save_dialog_placed() {
    local screen window dialog
    read -r -a screen <<<"$(xdotool getdisplaygeometry)"
    window=$(visible_window "Save As")
    [ -n "$window" ] || return 1
    read -r -a dialog <<<"$(window_outer_geometry "$window")"
    window_at "Save As" $(((screen[0] - dialog[2]) / 2)) $(((screen[1] - dialog[3]) / 3))
}
wait_until "the save dialog in its place" save_dialog_placed
save_as history.txt

records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a004d tkf0101a005e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# The save leaves the window open with nothing unsaved: Alt+Q closes it without asking.
expect_running
window_shown Zelmof1 || fail "the main window went away after saving"
wait_for_active "$main_window"
press alt+q
expect_exit 0
