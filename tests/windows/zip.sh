#!/usr/bin/env bash
# The unpacked Windows zip under Wine, on an X server of the test's own with a window manager, as
# a person would use it: grades and a refused key, Remove Last, the save dialog with a Windows
# path, the saved bytes, the error box for a file that cannot be created, the closing question
# from Alt+Q and from the window's close box, Yes saving and No ending with status 0, and the
# session's end asking the same question. Usage: bash zip.sh <build-windows folder>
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

command -v xclip >/dev/null 2>&1 || fail "xclip is not installed (scripts/install-deps.sh windows installs it)"

# Types a Windows path into the save dialog's name box, after what the dialog put there.
answer_save_dialog() {
    save_dialog=$(wait_for_window "Save As")
    wait_for_active "$save_dialog"
    wait_until "Wine to give the save dialog the keyboard" keyboard_focus_on "$save_dialog"
    press End shift+Home BackSpace
    type_text "$1"
    press Return
}

save_to() {
    answer_save_dialog "$(windows_path "$1")"
    wait_until "the file $1" test -s "$1"
    wait_until "the save dialog to go away" dialog_gone
}

dialog_gone() {
    ! xdotool getwindowname "$save_dialog" >/dev/null 2>&1 ||
        ! xwininfo -id "$save_dialog" | grep -q 'Map State: IsViewable'
}

clipboard_holds() {
    xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | grep -qF -- "$1"
}

start_display
start_wine

# The grades of one burst, with refused keys and a Remove Last in it.
start_zelmo
press 1 2 f 3 alt+r 6 4 A 5 alt+s
save_to "$run_dir/cwd/history.txt"
records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a004d tkf0101a005e
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# A read-only file cannot be replaced: the error box names it as typed, with backslashes, and the
# records stay unsaved. Openbox does not hand the window back to Wine when the dialog closes, so
# the user clicks it, as the test does.
focus "$main_window"
press 1 alt+s
records_file "$run_dir/cwd/locked.txt" tkf0101a009c
chmod a-w "$run_dir/cwd/locked.txt"
locked=$(windows_path "$run_dir/cwd/locked.txt")
answer_save_dialog "$locked"
focus_window Zelmo
press ctrl+c
wait_until "the error box's text on the clipboard" clipboard_holds "Cannot create file $locked."
press Return
wait_for_window_gone Zelmo
expect_running

# Alt+Q asks; No ends with status 0 and saves nothing more.
focus "$main_window"
press alt+q
focus_window Confirm
press n
expect_exit 0
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

# The window's close box asks the same; Yes saves through the dialog, then the window closes.
start_zelmo
press 3 e
click_close_box "$main_window"
focus_window Confirm
press y
save_to "$run_dir/cwd/closing.txt"
expect_exit 0
records_file "$scratch/expected" tkf0101a001c tkf0101a002e
expect_file "$run_dir/cwd/closing.txt" "$scratch/expected"

# The session's end asks the same question: Cancel refuses it and the records stay, No lets the
# session end zelmo. wineboot sends the programs WM_QUERYENDSESSION and WM_ENDSESSION, as Windows
# does at log-off, and then ends what is left of them, as Windows does.
end_session() {
    wineboot --end-session >"$scratch/end-session.log" 2>&1 &
    ender=$!
}
start_zelmo
press 4
end_session
focus_window Confirm
press Escape
wait_for_window_gone Confirm
wait "$ender" || true
expect_running
end_session
focus_window Confirm
press n
wait_until "zelmo to end with the session" test -e "$run_dir/status"
zelmo_pid=
wait "$ender" || true
expect_no_file_written "$run_dir/cwd"
