#!/usr/bin/env bash
# The recovery journal on a desktop: zelmo killed, its X server killed under it, killed in the
# middle of a save, and killed at random points of a burst of grade keys; each time the next
# start offers the records, Yes restores the list and the code fields, and a save writes what
# the killed zelmo would have. A No at the offer, a save and a closing the user agrees to leave
# no journal behind.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# Every run keeps its journal where the next looks for it.
state_home=$scratch/state

journal_folder=$state_home/zelmo

journals() {
    find "$journal_folder" -maxdepth 1 -name 'journal-*' 2>/dev/null | wc -l
}

journals_are() {
    [ "$(journals)" -eq "$1" ]
}

# Starts zelmo again and answers its offer to restore with the key $1 (y or n).
start_and_answer_offer() {
    offer_expected=yes
    start_zelmo
    offer_expected=
    focus_window Confirm
    press "$1"
    wait_for_window_gone Confirm
    wait_for_active "$main_window"
}

start_display

# Killed: the records and a code field being typed come back, and the journal is private.
start_zelmo
press 1 2 3 shift+Tab 0 4 0
wait_for_records 3
[ "$(stat -c %a "$journal_folder")" = 700 ] || fail "the journal folder is not private"
[ "$(stat -c %a "$journal_folder"/journal-*)" = 600 ] || fail "the journal is not private"
stop_zelmo
start_and_answer_offer y
journals_are 1 || fail "the restored records have no journal of their own"
press 5 alt+s
save_as history.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a003c tkf0101a040e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
journals_are 0 || fail "the save left the journal"
wait_for_active "$main_window"
press alt+q
expect_exit 0

# No at the offer removes the journal; the window starts empty.
start_zelmo
press 1
wait_for_records 1
stop_zelmo
start_and_answer_offer n
journals_are 0 || fail "No left the journal"
press alt+q
expect_exit 0

# Killed in the middle of a save, with the save dialog open: the records are kept.
start_zelmo
press 2 2 alt+s
focus_window "Save As"
stop_zelmo
start_and_answer_offer y
press alt+s
save_as history.txt
records_file "$scratch/expected" tkf0101a001b tkf0101a002b
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_for_active "$main_window"
press alt+q
expect_exit 0

# A shutdown signal asks the closing question; No removes the journal.
start_zelmo
press 3
wait_for_records 1
kill -TERM "$zelmo_pid"
focus_window Confirm
press n
expect_exit 0
journals_are 0 || fail "No to the closing question left the journal"

# The X server dies under zelmo, with 2,000 records keyed: on a new one, all come back.
start_zelmo
keys=()
records=()
for number in $(seq 1 999); do
    keys+=(1)
    records+=("tkf0101a$(printf '%03d' "$number")a")
done
keys+=(shift+Tab 0 0 1 Tab)
for number in $(seq 1 999); do
    keys+=(2)
    records+=("tkf0101a$(printf '%03d' "$number")b")
done
press "${keys[@]}"
wait_for_colour Edit5 "$light_red"
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
wait_until "zelmo to end with its display" test -e "$run_dir/status"
zelmo_pid=
kill "$openbox_pid" "$bus_pid" 2>/dev/null || true
start_display
start_and_answer_offer y
press alt+s
save_as history.txt
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_for_active "$main_window"
press alt+q
expect_exit 0

# Killed at random points of a burst: what comes back is always the records of a point of it.
for run in 1 2 3 4 5; do
    start_zelmo
    keys=()
    records=()
    for number in $(seq 1 300); do
        keys+=("$((number % 5 + 1))")
        grades=(a b c d e)
        records+=("tkf0101a$(printf '%03d' "$number")${grades[number % 5]}")
    done
    press "${keys[@]}" &
    typing=$!
    sleep "0.$((RANDOM % 10))"
    stop_zelmo
    wait "$typing" 2>/dev/null || true
    if journals_are 0; then
        # Killed before the first record: nothing to offer.
        continue
    fi
    start_and_answer_offer y
    press alt+s
    save_as history.txt
    records_file "$scratch/all" "${records[@]}"
    saved=$(stat -c %s "$run_dir/cwd/history.txt")
    [ "$saved" -gt 0 ] || fail "run $run restored nothing"
    head -c "$saved" "$scratch/all" >"$scratch/expected"
    expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
    wait_for_active "$main_window"
    press alt+q
    expect_exit 0
done
