#!/usr/bin/env bash
# Two thousand grade keys in one burst, as fast as the X server takes them, with refused keys,
# two Remove Last and a reset of the sequence number in among them: every key must count once,
# in order, and the saved file hold exactly the records.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

grade_keys=(1 2 3 4 5 a b c d e)
grade_letters=(a b c d e a b c d e)
refused_keys=(f 6 0 space A BackSpace Return Escape ctrl+z ctrl+v)
keys=()
records=()
grades=0

# Adds one grade key, varied along the burst; with a sequence number it commits the record with
# that number. Now and then a refused key follows, which must change nothing.
grade() {
    local pick=$(((grades * 7 + grades / 10) % 10))
    keys+=("${grade_keys[pick]}")
    if [ -n "$1" ]; then
        records+=("tkf0101a$1${grade_letters[pick]}")
    fi
    grades=$((grades + 1))
    if [ $((grades % 89)) -eq 0 ]; then
        keys+=("${refused_keys[(grades / 89) % ${#refused_keys[@]}]}")
    fi
}

# Remove Last takes the record just committed; the sequence number goes on.
remove_last() {
    keys+=(alt+r)
    unset 'records[-1]'
}

for number in $(seq 1 998); do
    grade "$(printf '%03d' "$number")"
    if [ "$number" -eq 500 ]; then
        remove_last
    fi
done
# Back to 001 before the number runs out: Shift+Tab enters Edit5 with its text selected.
keys+=(shift+Tab 0 0 1 Tab)
for number in $(seq 1 999); do
    grade "$(printf '%03d' "$number")"
    if [ "$number" -eq 700 ]; then
        remove_last
    fi
done
# 999 was the last number: Edit5 is now empty and these grades stay in the grade field.
grade ""
grade ""
grade ""
keys+=(alt+s)

start_display
start_zelmo

press "${keys[@]}"
save_as history.txt
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_for_colour Edit5 "$light_red"

wait_for_active "$main_window"
press alt+q
expect_exit 0
