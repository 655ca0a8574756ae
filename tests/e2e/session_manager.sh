#!/usr/bin/env bash
# The desktop's session manager: zelmo registers with it; a log-off asks the closing question,
# Cancel refuses the log-off and No lets it go on. A session manager that goes away (after a
# refused log-off, while the question is shown, or before zelmo can answer a log-off) costs
# nothing: zelmo goes on, idle, with its records, its Save and its question. A log-off that lets
# nobody be asked leaves the records to the recovery journal.
# Usage: bash session_manager.sh <path of zelmo> <path of the tests' session manager>
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

session_manager=$(realpath "${2:?path of the tests session manager}")
# The runs share their recovery journals: the last restores the records of the one before.
state_home=$scratch/state
manager_pid=
manager_dir=

stop_session_manager() {
    if [ -n "$manager_pid" ]; then
        kill -KILL "$manager_pid" 2>/dev/null || true
        wait "$manager_pid" 2>/dev/null || true
    fi
    manager_pid=
}

# The harness's clean-up, after the session manager is gone; it reads the test's exit status.
finish() {
    local status=$?
    stop_session_manager
    if [ "$status" -ne 0 ] && [ -n "$manager_dir" ]; then
        echo "The session manager saw:" >&2
        sed 's/^/    /' "$manager_dir/events" >&2
    fi
    set +e
    (exit "$status")
    cleanup
}
trap finish EXIT

# A fresh session manager for the next zelmo, listening in a private folder; its options follow.
start_session_manager() {
    stop_session_manager
    manager_dir=$scratch/manager$((runs + 1))
    mkdir -m 700 "$manager_dir"
    "$session_manager" "$manager_dir" "$@" >"$manager_dir/events" 2>"$manager_dir/errors" &
    manager_pid=$!
    wait_until "the session manager to listen" test -s "$manager_dir/address"
    # An empty authority file of its own: zelmo offers no cookie, and the manager accepts it.
    : >"$manager_dir/iceauthority"
    zelmo_environment=(SESSION_MANAGER="$(cat "$manager_dir/address")"
        ICEAUTHORITY="$manager_dir/iceauthority")
}

manager_saw() {
    grep -qx "$1" "$manager_dir/events"
}

wait_for_event() {
    wait_until "the session manager to see \"$1\"" manager_saw "$1"
}

registered() {
    grep -q '^registered ' "$manager_dir/events"
}

# The session manager has sent SaveYourself for a log-off that lets the user be asked.
log_off() {
    kill -USR1 "$manager_pid"
    wait_for_event log-off
}

# Kills the session manager as a crash would, and waits until zelmo has noticed the broken
# connection, which it says on its standard error.
lose_session_manager() {
    stop_session_manager
    wait_until "zelmo to notice the session manager has gone" noticed_loss
}

noticed_loss() {
    expect_running
    grep -q 'lost the session manager' "$run_dir/zelmo.log"
}

# User and system CPU time of a process, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Time since the machine started, in clock ticks.
clock_ticks() {
    awk -v per_second="$(getconf CLK_TCK)" '{ printf "%d\n", $1 * per_second }' /proc/uptime
}

# A dead connection left on the event loop's watch wakes it without pause: zelmo would take a
# whole processor, or on a busy machine all of one that the others leave it. Idle, it takes next
# to nothing. The three seconds are the span it is measured over, not a wait for anything: the
# share is taken of the time that really went by, however long the shell slept.
expect_idle() {
    local cpu_before cpu_after clock_before clock_after
    clock_before=$(clock_ticks)
    cpu_before=$(cpu_ticks "$zelmo_pid")
    sleep 3
    cpu_after=$(cpu_ticks "$zelmo_pid")
    clock_after=$(clock_ticks)
    local used=$((cpu_after - cpu_before)) went_by=$((clock_after - clock_before))
    [ $((used * 6)) -lt "$went_by" ] ||
        fail "zelmo used $used of $went_by clock ticks while idle"
}

start_display

# Each log-off comes once the grades typed before it show in the history list: the session
# manager's message and the keys reach zelmo on connections of their own, in no set order.

# Cancel on the log-off's question refuses the log-off; then the session manager crashes.
# Zelmo keeps its records, saves them with a third one, and quits without asking.
start_session_manager
start_zelmo
wait_until "zelmo to register with the session manager" registered
press 1 2
wait_for_records 2
log_off
focus_window Confirm
press Escape
wait_for_window_gone Confirm
wait_for_event "save-yourself-done success=0"
manager_saw "interact-done cancel-shutdown=1" || fail "the log-off was not cancelled"
expect_running
lose_session_manager
expect_idle
focus "$main_window"
press 3
press alt+s
save_as history.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a003c
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
focus "$main_window"
press alt+q
expect_exit 0

# No on the log-off's question lets the session end: zelmo leaves without writing anything.
start_session_manager
start_zelmo
wait_until "zelmo to register with the session manager" registered
press 4
wait_for_records 1
log_off
focus_window Confirm
press n
wait_for_event "save-yourself-done success=1"
expect_exit 0
expect_no_file_written "$run_dir/cwd"

# The session manager crashes while the log-off's question is shown: the answer Cancel keeps
# zelmo and its record, and closing later asks again.
start_session_manager
start_zelmo
wait_until "zelmo to register with the session manager" registered
press 5
wait_for_records 1
log_off
focus_window Confirm
lose_session_manager
focus_window Confirm
press Escape
wait_for_window_gone Confirm
expect_running
expect_idle
focus "$main_window"
press alt+q
focus_window Confirm
press y
save_as history.txt
expect_exit 0
records_file "$scratch/expected" tkf0101a001e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# The session manager crashes the moment it has asked a log-off, before zelmo can answer: the
# answer must not end zelmo (a write to the dead socket raises SIGPIPE). Nobody is asked; closing
# asks, and Yes saves the records.
start_session_manager --crash-after-log-off
start_zelmo
wait_until "zelmo to register with the session manager" registered
press 1
wait_for_records 1
kill -USR1 "$manager_pid"
wait "$manager_pid" || true
manager_pid=
wait_until "zelmo to notice the session manager has gone" noticed_loss
expect_idle
focus "$main_window"
press 2
press alt+q
focus_window Confirm
press y
save_as history.txt
expect_exit 0
records_file "$scratch/expected" tkf0101a001a tkf0101a002b
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# A log-off that lets nobody be asked: zelmo asks nothing, and the session's end then takes it
# as it takes every client still there. The records stay in the recovery journal, and the next
# start offers them back.
start_session_manager --no-interaction
start_zelmo
wait_until "zelmo to register with the session manager" registered
press 1 2
wait_for_records 2
log_off
wait_for_event "save-yourself-done success=1"
stop_session_manager
stop_zelmo
zelmo_environment=()
offer_expected=yes
start_zelmo
offer_expected=
focus_window Confirm
press y
wait_for_window_gone Confirm
wait_for_active "$main_window"
press alt+s
save_as history.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a002b
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
