#!/usr/bin/env bash
# What a screen reader learns from the window: a frame, code fields that say when their length
# is wrong and announce it, and the warning tied to the grade field, announced as it appears. Walks the AT-SPI tree on a
# session bus of the test's own.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

# Debian's pyatspi lives with the system's python, whatever python3 comes first on the PATH.
python=/usr/bin/python3
reader=$(dirname "${BASH_SOURCE[0]}")/accessibility.py
if ! command -v dbus-launch >/dev/null 2>&1 || ! "$python" -c 'import pyatspi' 2>/dev/null; then
    fail "dbus-launch or python3-pyatspi is not installed (scripts/install-deps.sh test installs them)"
fi

# The harness's session bus, and the accessibility bus it starts, end with this test's X server.
start_display

# Listening before zelmo starts, so that zelmo knows from the start that someone listens.
"$python" "$reader" listen >"$scratch/announced" 2>"$scratch/listener.log" &
listener_pid=$!
wait_until "the listener" grep -q '^listening$' "$scratch/announced"

zelmo_environment=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
start_zelmo

wrong="Wrong length: needs 2 characters"
right="First part of the record's code, 2 characters"
described() {
    "$python" "$reader" description "Code part 1" "$1"
}
announced() {
    grep -qxF "Code part 1|$1" "$scratch/announced"
}

wait_until "zelmo on the accessibility bus" described "$right"
"$python" "$reader" tree || fail "the accessibility tree is not what a screen reader needs"

# A third character turns the field light red: its description says so, and is announced. Tab
# goes from the grade field to Edit1, as a screen reader's user gets there.
press Tab End x
wait_until "Code part 1 described as wrong" described "$wrong"
wait_until "the wrong length announced" announced "$wrong"

press BackSpace
wait_until "Code part 1 described as right again" described "$right"
wait_until "the right length announced" announced "$right"

# A letter that is no grade brings the warning up: a screen reader hears it as an alert, and
# that it went once a grade is typed.
press shift+Tab x
wait_until "the warning announced" grep -qxF "alert shown|Only a,b,c,d or e allowed" "$scratch/announced"
press a
wait_until "the warning's end announced" grep -q "^alert hidden|" "$scratch/announced"

kill "$listener_pid" 2>/dev/null || true
