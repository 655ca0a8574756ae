#!/usr/bin/env bash
# The save dialog offers the path chosen at the last confirmation, however often it is shown: a
# name typed into a cancelled dialog is not offered next time, and Enter on what the dialog
# offers replaces that file. Before any confirmation, a cancelled dialog leaves the next one
# empty, so that Enter saves nothing.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

cancel_after_typing() {
    press alt+s
    focus_window "Save As"
    type_text "$1"
    press Escape
    wait_for_window_gone "Save As"
}

start_display
start_zelmo

press a
cancel_after_typing typed-first.txt
press alt+s
focus_window "Save As"
press Return
press Escape
wait_for_window_gone "Save As"
expect_no_file_written "$run_dir/cwd"

press alt+s
save_as first.txt
press b
cancel_after_typing other.txt
press alt+s
focus_window "Save As"
press Return
wait_for_window_gone "Save As"
records_file "$scratch/expected" tkf0101a001a tkf0101a002b
wait_for_file "$run_dir/cwd/first.txt" "$scratch/expected"
[ ! -e "$run_dir/cwd/other.txt" ] || fail "the cancelled dialog's name other.txt was saved"

focus "$main_window"
press alt+q
expect_exit 0
