#!/usr/bin/env bash
# zelmo.exe's command line from a Windows console, under Wine: started from a console window with
# no standard handles of its own, as Windows starts a program of the window subsystem there,
# --version, --help and a wrong option write to that console with the statuses they have on
# Linux; redirected by cmd into a file, the answer is in the file with CR LF line ends. The help
# names what applies on Windows. Usage: bash console.sh <build-windows folder>
set -euo pipefail

build=$(realpath "${1:?the build-windows folder}")
zip=$(find "$build" -maxdepth 1 -name 'zelmo-*-windows-x86_64.zip' -print -quit)
[ -n "$zip" ] || { echo "FAIL: no zelmo-*-windows-x86_64.zip in $build (make windows makes it)" >&2; exit 1; }
version=${zip##*/zelmo-}
version=${version%-windows-x86_64.zip}
console_run=$build/zelmo_console_run.exe

# shellcheck source-path=SCRIPTDIR source=../e2e/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh" "$build/zelmo.exe"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
[ -f "$console_run" ] || fail "$console_run is not built (make test-windows builds it)"
unzip -q "$zip" -d "$scratch/zip"
exe=$(windows_path "$(find "$scratch/zip" -name zelmo.exe -print -quit)")

# Wine makes a console window only where there is a display.
start_display
start_wine

# Runs zelmo.exe with the arguments from a console; $shown is what the console shows.
from_console() {
    status=0
    shown=$(wine "$console_run" "$exe" "$@" 2>"$scratch/console.log" | tr -d '\r') || status=$?
}
expect_shown() {
    local what=$1 expected_status=$2 pattern=$3
    [ "$status" = "$expected_status" ] || fail "$what from a console ended with $status, not $expected_status"
    grep -qE -- "$pattern" <<<"$shown" || fail "$what from a console shows \"$shown\", not $pattern"
}

from_console --version
expect_shown --version 0 "^zelmo $version\$"
from_console --help
expect_shown --help 0 '^Usage: zelmo \[OPTION\]'
grep -qF 'the window system: windows or offscreen' <<<"$shown" ||
    fail "--help does not name Windows' window system: $shown"
! grep -qE 'xcb|X display|zelmo\(1\)' <<<"$shown" || fail "--help on Windows tells of Linux: $shown"
from_console --frob
expect_shown --frob 2 "^zelmo: unknown option '--frob'; try 'zelmo --help'\$"

# Redirected, the answer goes to the file, with Windows' line ends, and to no console.
for answer in --version --help; do
    file=$scratch/answer$answer.txt
    status=0
    wine cmd /c "$exe $answer > $(windows_path "$file")" >"$scratch/cmd.log" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "$answer redirected ended with $status: $(cat "$scratch/cmd.log")"
    [ -s "$file" ] || fail "$answer redirected wrote nothing into the file"
    ! grep -qv $'\r$' "$file" || fail "$answer redirected has a line without CR LF: $(cat -A "$file")"
done
grep -qx "zelmo $version"$'\r' "$scratch/answer--version.txt" ||
    fail "--version redirected wrote $(cat -A "$scratch/answer--version.txt")"
echo "PASS: $test_name"
