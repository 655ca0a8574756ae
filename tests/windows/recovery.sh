#!/usr/bin/env bash
# The recovery journal of the unpacked Windows zip under Wine: zelmo.exe killed with records
# keyed and the save dialog open leaves its journal in %LOCALAPPDATA%\Zelmo, the next start
# offers it, Yes restores the records and a code field, and a save writes what the killed zelmo
# would have; No at the offer and a save each leave no journal.
# Usage: bash recovery.sh <build-windows folder>
set -euo pipefail

build=$(realpath "${1:?the build-windows folder}")
zip=$(find "$build" -maxdepth 1 -name 'zelmo-*-windows-x86_64.zip' -print -quit)
if [ -z "$zip" ]; then
    echo "FAIL: no zelmo-*-windows-x86_64.zip in $build (make windows makes it)" >&2
    exit 1
fi
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-zip.XXXXXX")
unzip -q "$zip" -d "$unpacked"
exe=$(find "$unpacked" -name zelmo.exe -print -quit)

# shellcheck source-path=SCRIPTDIR source=../e2e/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh" "$exe"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
# The harness removes its own scratch folder; the unpacked zip goes with it.
mv "$unpacked" "$scratch/zip"
zelmo=${zelmo/#$unpacked/$scratch\/zip}

# The save dialog, titled "Save As" on Windows, active and holding the keyboard.
wait_for_save_dialog() {
    local save_dialog
    save_dialog=$(wait_for_window "Save As")
    wait_for_active "$save_dialog"
    wait_until "Wine to give the save dialog the keyboard" keyboard_focus_on "$save_dialog"
}

save_to() {
    wait_for_save_dialog
    press End shift+Home BackSpace
    type_text "$(windows_path "$1")"
    press Return
    wait_until "the file $1" test -s "$1"
}

# The journals in the prefix's %LOCALAPPDATA%\Zelmo, one a line.
journals() {
    find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Zelmo/journal-*' 2>/dev/null || true
}

journals_are() {
    [ "$(journals | wc -l)" -eq "$1" ]
}

start_and_answer_offer() {
    offer_expected=yes
    start_zelmo
    offer_expected=
    focus_window Confirm
    press "$1"
    wait_for_window_gone Confirm
    focus "$main_window"
}

start_display
start_wine

start_zelmo
press 1 2 3 shift+Tab 0 4 0
wait_until "the journal in %LOCALAPPDATA%\\Zelmo" journals_are 1
# Killed with the save dialog open: the keys before Alt+S have all been handled.
press alt+s
wait_for_save_dialog
stop_zelmo
journals_are 1 || fail "the kill did not leave the journal"
start_and_answer_offer y
press 5 alt+s
save_to "$run_dir/cwd/history.txt"
records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a003c tkf0101a040e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
wait_until "the save to remove the journal" journals_are 0
focus "$main_window"
press alt+q
expect_exit 0

start_zelmo
press 1
wait_until "the journal" journals_are 1
stop_zelmo
start_and_answer_offer n
journals_are 0 || fail "No left the journal"
press alt+q
expect_exit 0
