#!/usr/bin/env bash
# A history longer than the list holds at once: three rounds of grades in a burst, saved whole.
# Then a click into the list, Ctrl+Home and a letter typed before the first record, and a grade
# back in the grade field: the second file holds the letter, every record and the new one.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

keys=()
records=()
for _ in 1 2 3; do
    for number in $(seq 1 998); do
        keys+=(c)
        records+=("$(printf 'tkf0101a%03dc' "$number")")
    done
    # Back to 001 before the number runs out: Shift+Tab enters Edit5 with its text selected.
    keys+=(shift+Tab 0 0 1 Tab)
done
keys+=(alt+s)

start_display
start_zelmo

press "${keys[@]}"
save_as whole.txt
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/whole.txt" "$scratch/expected"

wait_for_active "$main_window"
# The middle of the history list.
click_at 368 212
press ctrl+Home X
click_field Edit6
press e alt+s
save_as typed.txt
records[0]="X${records[0]}"
records+=("tkf0101a001e")
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/typed.txt" "$scratch/expected"

wait_for_active "$main_window"
press alt+q
expect_exit 0
