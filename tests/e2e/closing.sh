#!/usr/bin/env bash
# Closing with unsaved records: the Confirm question and each of its answers, from Alt+Q, from
# the window manager's Alt+F4, window menu and close box, and from the shutdown signals, each in
# a run of its own.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

start_display

# Escape answers Cancel: the window stays and asks again. No closes without writing anything.
start_zelmo
press 1 2
press alt+q
focus_window Confirm
wait_until "the Confirm box at 200, 200" window_at Confirm 200 200
press Escape
wait_for_window_gone Confirm
expect_running
wait_for_active "$main_window"
press alt+q
focus_window Confirm
press n
expect_exit 0
expect_no_file_written "$run_dir/cwd"

# The window manager's ways ask the same question: Alt+F4 and Close on the window menu, Cancel;
# the close box, No.
window_manager_windows() {
    { xdotool search --onlyvisible --maxdepth 1 --name '^$' 2>/dev/null || true; } | wc -l
}

more_window_manager_windows_than() {
    [ "$(window_manager_windows)" -gt "$1" ]
}

# Openbox's menu is an unnamed window of its own; a key typed before it is up would go to the
# grade field.
close_from_window_menu() {
    local before
    before=$(window_manager_windows)
    press alt+space
    wait_until "the window menu" more_window_manager_windows_than "$before"
    press c
}

cancel_question() {
    focus_window Confirm
    press Escape
    wait_for_window_gone Confirm
    expect_running
    wait_for_active "$main_window"
}

start_zelmo
press 2
press alt+F4
cancel_question
close_from_window_menu
cancel_question
click_close_box "$main_window"
focus_window Confirm
press alt+n
expect_exit 0
expect_no_file_written "$run_dir/cwd"

# With nothing unsaved they close at once.
for way in alt+F4 "close box"; do
    start_zelmo
    if [ "$way" = alt+F4 ]; then
        press alt+F4
    else
        click_close_box "$main_window"
    fi
    expect_exit 0
done

# Y answers Yes and opens the save dialog; cancelling it keeps the window with its records,
# so the next close asks again. Enter answers Yes too, and this time the records are saved.
start_zelmo
press 3 e
press alt+q
focus_window Confirm
press y
focus_window "Save As"
press Escape
wait_for_window_gone "Save As"
expect_running
wait_for_active "$main_window"
press alt+q
focus_window Confirm
press Return
save_as history.txt
expect_exit 0
records_file "$scratch/expected" tkf0101a001c tkf0101a002e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# The shutdown signals ask the same question instead of ending the program; N answers No with
# or without Alt. Alt+Q, Escape first: the question proves the grade was committed before the
# signal comes.
for signal_and_answer in "TERM n" "HUP alt+n" "INT N"; do
    read -r signal answer <<<"$signal_and_answer"
    start_zelmo
    press 4
    press alt+q
    focus_window Confirm
    press Escape
    wait_for_window_gone Confirm
    kill -"$signal" "$zelmo_pid"
    focus_window Confirm
    expect_running
    press "$answer"
    expect_exit 0
    expect_no_file_written "$run_dir/cwd"
done
