#!/usr/bin/env bash
# Twenty thousand grade keys at a keyboard wedge's pace, a thousand a second, with the recovery
# journal writing every record: none may be lost, and the journal, read by a start after a kill,
# must give back all of them.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# Every run keeps its journal where the next looks for it.
state_home=$scratch/state

grades=(a b c d e)
keys=()
records=()
for key in $(seq 0 19999); do
    number=$((key % 999 + 1))
    if [ "$key" -gt 0 ] && [ "$number" -eq 1 ]; then
        # Back to 001 once 999 is used: Shift+Tab enters Edit5 with its text selected.
        keys+=(shift+Tab 0 0 1 Tab)
    fi
    keys+=("$((key % 5 + 1))")
    records+=("tkf0101a$(printf '%03d' "$number")${grades[key % 5]}")
done

start_display
start_zelmo
xdotool key --delay 1 "${keys[@]}"
# The last key leaves 021 in Edit5; Alt+S after it shows that every key before was handled.
press alt+s
focus_window "Save As"
stop_zelmo

offer_expected=yes
start_zelmo
offer_expected=
focus_window Confirm
press y
wait_for_window_gone Confirm
wait_for_active "$main_window"
press alt+s
save_as history.txt
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_for_active "$main_window"
press alt+q
expect_exit 0
