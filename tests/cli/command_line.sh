#!/usr/bin/env bash
# zelmo started from a shell as a user would: --help and --version with no display, refused
# arguments, no display or one that cannot be opened, and Qt's own options on a real X server.
# Usage: command_line.sh <path of zelmo> <project version>
set -uo pipefail

zelmo=$(realpath "${1:?path of the zelmo executable}")
version=${2:?project version}
failures=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-cli.XXXXXX")
xvfb_pid=
zelmo_pid=

cleanup() {
    [ -n "$zelmo_pid" ] && kill "$zelmo_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Nothing of the caller's environment but the sanitizers' options, and a home of its own.
clean_environment=(PATH="$PATH" HOME="$scratch/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$scratch/runtime"
    XDG_STATE_HOME="$scratch/state")
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && clean_environment+=("$name=${!name}")
done

# Runs zelmo with no window system to reach and records what it gave.
run_without_display() {
    env -i "${clean_environment[@]}" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}

# expect <case> <status> <stdout pattern> <stderr pattern>; an empty pattern means empty output.
expect() {
    local name=$1 want_status=$2 want_out=$3 want_err=$4
    [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, not $want_status (stderr: $err)"
    if [ -z "$want_out" ]; then
        [ -z "$out" ] || fail "$name: printed on standard output: $out"
    else
        grep -Eq -- "$want_out" <<<"$out" || fail "$name: standard output lacks /$want_out/: $out"
    fi
    if [ -z "$want_err" ]; then
        [ -z "$err" ] || fail "$name: printed on standard error: $err"
    else
        [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name: not one line on standard error: $err"
        grep -Eq -- "$want_err" <<<"$err" || fail "$name: standard error lacks /$want_err/: $err"
    fi
    if grep -q 'Reinstalling' <<<"$out$err"; then
        fail "$name: Qt's abort message came through"
    fi
}

mkdir -m 700 "$scratch/home" "$scratch/runtime"

# Answered before any window system is looked for, so they work with no display at all.
for help in --help -h; do
    run_without_display "$zelmo" "$help"
    expect "$help" 0 '^Usage: zelmo \[OPTION\]' ''
    grep -q -- '--version' <<<"$out" || fail "$help does not tell of --version"
done
run_without_display "$zelmo" --version
expect --version 0 "^zelmo $version\$" ''
# An answer that cannot be written is a failure, as in GNU tools, not a silent success.
if [ -w /dev/full ]; then
    for answer in --help --version; do
        env -i "${clean_environment[@]}" "$zelmo" "$answer" >/dev/full 2>"$scratch/err" </dev/null
        status=$?
        out=
        err=$(cat "$scratch/err")
        expect "$answer into a full disk" 1 '' '^zelmo: write error: No space left on device$'
    done
else
    echo "SKIP: --help and --version into a full disk: /dev/full cannot be written here" >&2
fi
# Of --help and --version the first wins, as in other command-line programs.
run_without_display "$zelmo" --help --version
expect "--help before --version" 0 '^Usage: zelmo' ''
run_without_display "$zelmo" -style Fusion --help
expect "--help after a Qt option with its value" 0 '^Usage: zelmo' ''

refused=(
    "--frob|^zelmo: unknown option '--frob'; try 'zelmo --help'\$"
    "-frob|^zelmo: unknown option '-frob'"
    "--help=all|^zelmo: unknown option '--help=all'"
    "history.txt|^zelmo: unexpected argument 'history.txt'"
    "-|^zelmo: unexpected argument '-'"
    "-style|^zelmo: missing value after '-style'"
    "--frob --help|^zelmo: unknown option '--frob'"
    "--version --frob|^zelmo: unknown option '--frob'"
    "--version extra|^zelmo: unexpected argument 'extra'"
    "--help extra|^zelmo: unexpected argument 'extra'"
    "-h -style|^zelmo: missing value after '-style'"
)
for row in "${refused[@]}"; do
    IFS=' ' read -r -a arguments <<<"${row%%|*}"
    run_without_display "$zelmo" "${arguments[@]}"
    expect "${row%%|*}" 2 '' "${row#*|}"
done
# A refused argument stays on its one line: line breaks and control bytes are shown escaped.
run_without_display "$zelmo" $'--frob\nnext'
expect "an option with a line break" 2 '' "^zelmo: unknown option '--frob\\\\nnext'; try 'zelmo --help'\$"
run_without_display "$zelmo" $'list\r\e[2J\t'
expect "an argument with control bytes" 2 '' "^zelmo: unexpected argument 'list\\\\r\\\\x1b\\[2J\\\\t'"

# No display: one plain line and a failure status, not Qt's abort (134).
run_without_display "$zelmo"
expect "no display" 1 '' '^zelmo: cannot open a window: no display'
run_without_display env QT_QPA_PLATFORM=xcb "$zelmo"
expect "no display, X11 asked for" 1 '' '^zelmo: cannot open a window: no display'
run_without_display "$zelmo" -platform wayland
expect "no display, Wayland asked for" 1 '' '^zelmo: cannot open a window: no display'
run_without_display env DISPLAY=:1234567 "$zelmo"
expect "a display that cannot be opened" 1 '' '^zelmo: cannot open a window: .*display'
# The display named on the command line is the one that failed, whatever DISPLAY says.
run_without_display "$zelmo" -display :987
expect "-display naming a display that is not there" 1 '' '^zelmo: cannot open a window: .*display :987$'
run_without_display "$zelmo" --platform nosuchplugin
expect "an unknown window system" 1 '' '^zelmo: cannot open a window: .*nosuchplugin'

# Qt's own options reach Qt: the window opens on the display -display names, with DISPLAY unset,
# and SIGTERM closes it with status 0 since nothing is unsaved.
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is not installed (scripts/install-deps.sh test installs it)" >&2
        exit 1
    fi
done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
# The display number comes once the server takes connections; a busy machine may take long.
for _ in $(seq 900); do
    grep -q '^[0-9][0-9]*$' "$scratch/display" && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$scratch/display"; then
    echo "FAIL: Xvfb gave no display: $(cat "$scratch/xvfb.log")" >&2
    exit 1
fi
display=:$(cat "$scratch/display")

qt_options=(
    "-display $display -style Fusion -reverse"
    "--display $display --style=Fusion --reverse"
    "--platform xcb -display $display -qwindowtitle Elsewhere"
)
for options in "${qt_options[@]}"; do
    read -r -a arguments <<<"$options"
    env -i "${clean_environment[@]}" "$zelmo" "${arguments[@]}" >"$scratch/out" 2>"$scratch/err" </dev/null &
    zelmo_pid=$!
    window=$(DISPLAY=$display timeout 90 xdotool search --sync --onlyvisible --pid "$zelmo_pid" 2>/dev/null | head -n 1)
    if [ -z "$window" ]; then
        fail "$options: no window came up: $(cat "$scratch/err")"
        kill "$zelmo_pid" 2>/dev/null
    else
        kill -TERM "$zelmo_pid"
    fi
    wait "$zelmo_pid"
    status=$?
    zelmo_pid=
    [ -z "$window" ] || [ "$status" -eq 0 ] || fail "$options: SIGTERM ended it with status $status: $(cat "$scratch/err")"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all command-line checks passed"
