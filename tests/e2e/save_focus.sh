#!/usr/bin/env bash
# A click on Save that saves leaves the focus on the window itself, and it stays there when the
# window manager hands the window back: after the save dialog closes, after Alt+Tab to another
# window and back, after another window was activated and then zelmo again, and after the
# window was minimised and restored. A grade key then commits nothing and R is Remove Last,
# until Tab enters the grade field. Each way back in a run of its own.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

start_display

other_window() {
    xmessage -name other -title Other "Another program" >/dev/null 2>&1 &
    other_pid=$!
    other_window_id=$(wait_until_shown Other)
}

wait_until_shown() {
    wait_until "the window \"$1\"" window_shown "$1"
    visible_window "$1"
}

close_other_window() {
    kill "$other_pid" 2>/dev/null || true
    wait "$other_pid" 2>/dev/null || true
}

# The grade 1, then a click on Save: the save leaves Save disabled.
commit_and_click_save() {
    press 1
    click_at 405 28
    save_as first.txt
    records_file "$scratch/expected" tkf0101a001a
    expect_file "$run_dir/cwd/first.txt" "$scratch/expected"
}

# a and 3 must commit nothing and R remove the saved record; Tab then enters the grade field.
# Were the grade field focused instead, a and 3 would be committed and R refused.
expect_window_focused() {
    press a 3 r Tab 2 alt+s
    save_as second.txt
    records_file "$scratch/expected" tkf0101a002b
    expect_file "$run_dir/cwd/second.txt" "$scratch/expected"
}

for way_back in "save dialog" "Alt+Tab" "activation" "minimise"; do
    start_zelmo
    commit_and_click_save
    wait_for_active "$main_window"
    case $way_back in
        "Alt+Tab")
            other_window
            focus "$other_window_id"
            press alt+Tab
            wait_for_active "$main_window"
            close_other_window
            ;;
        activation)
            other_window
            focus "$other_window_id"
            focus "$main_window"
            close_other_window
            ;;
        minimise)
            xdotool windowminimize --sync "$main_window"
            focus "$main_window"
            ;;
    esac
    expect_window_focused
    # Nothing is unsaved: Alt+Q quits without a question.
    wait_for_active "$main_window"
    press alt+q
    expect_exit 0
done
