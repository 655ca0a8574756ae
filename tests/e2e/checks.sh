# shellcheck shell=bash
# What every end-to-end test shares, whatever display it runs on: failing, waiting with a time
# limit, and comparing a saved file byte for byte.

# Seconds to wait for a window, a colour, a file or an exit. Generous, since the machine may be
# busy with other tests: only a hang or a wrong result reaches it.
patience=90

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs "$@" every tenth of a second until it succeeds; fails the test after $patience seconds.
wait_until() {
    local what=$1
    shift
    wait_until_quietly "$@" || fail "gave up waiting for $what"
}

# As wait_until, but returns 1 on the time limit so that the caller can say what it saw.
wait_until_quietly() {
    local tries=$((patience * 10))
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Compares a written file with the expected one byte for byte; shows the first differing lines.
expect_file() {
    local actual=$1 expected=$2
    if ! cmp -s "$expected" "$actual"; then
        echo "$actual differs from what was typed (expected, then actual; CR shown as ^M):" >&2
        diff <(cat -A "$expected") <(cat -A "$actual") | head -n 20 >&2 || true
        fail "$actual does not hold the expected records"
    fi
}

# Waits until the file $1 holds exactly the bytes of the file $2, for a file that is written
# while the test looks; on the time limit shows how they differ.
wait_for_file() {
    local actual=$1 expected=$2 tries=$((patience * 10))
    until cmp -s "$expected" "$actual"; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            [ -e "$actual" ] || fail "gave up waiting for the file $actual"
            expect_file "$actual" "$expected"
        fi
        sleep 0.1
    done
}

# Counts the lines of text the history list shows in the screenshot $1, of a main window whose
# client area starts at $2, $3 on the screen: each row of the list's inside averaged to one
# pixel, and the runs of rows that are not white.
history_lines() {
    convert "$1" -crop "285x309+$(($2 + 226))+$(($3 + 58))" +repage -colorspace gray \
        -scale '1x309!' -threshold 98% -compress none pbm:- |
        tail -n +3 | tr -d ' \n' | grep -o '1\+' | wc -l
}

# The test of each display gives zelmo_running, and records_shown: the lines the history list
# shows on its screen.
records_shown_are() {
    zelmo_running || fail "zelmo exited while the history list was to show $1 records"
    [ "$(records_shown)" = "$1" ]
}

# Waits until the history list shows $1 records: the keys typed before have been handled.
wait_for_records() {
    wait_until "the history list to show $1 records" records_shown_are "$1"
}
