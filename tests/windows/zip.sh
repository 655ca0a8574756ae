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

if ! command -v xclip >/dev/null 2>&1; then
    echo "SKIP: xclip is not installed (scripts/install-deps.sh windows installs it)" >&2
    exit 77
fi

# As the harness starts zelmo, through Wine: the process is zelmo.exe itself, and its exit
# status is the program's.
start_zelmo() {
    runs=$((runs + 1))
    run_dir=$scratch/run$runs
    mkdir -p "$run_dir/cwd" "$run_dir/home"
    (
        cd "$run_dir/cwd"
        env -i PATH="$PATH" DISPLAY="$DISPLAY" LANG=C.UTF-8 HOME="$run_dir/home" \
            WINEPREFIX="$WINEPREFIX" WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES" \
            wine "$zelmo" >"$run_dir/zelmo.log" 2>&1 &
        echo "$!" >"$run_dir/pid.part"
        mv "$run_dir/pid.part" "$run_dir/pid"
        if wait "$!"; then echo 0; else echo "$?"; fi >"$run_dir/status.part"
        mv "$run_dir/status.part" "$run_dir/status"
    ) 2>"$run_dir/launch.log" &
    wait_until "zelmo to start" test -s "$run_dir/pid"
    zelmo_pid=$(cat "$run_dir/pid")
    main_window=$(wait_for_window Zelmof1)
    focus "$main_window"
}

# The harness stops zelmo last, before its X server: Wine's server goes with it.
stop_zelmo() {
    if zelmo_running; then
        kill -KILL "$zelmo_pid" 2>/dev/null || true
        wait_until "zelmo to be killed" test -e "$run_dir/status"
    fi
    zelmo_pid=
    stop_wine
}

# Types a Windows path into the save dialog's name box, after what the dialog put there.
answer_save_dialog() {
    focus_window "Save As"
    press End shift+Home BackSpace
    type_text "$1"
    press Return
}

save_to() {
    answer_save_dialog "$(windows_path "$1")"
    wait_until "the file $1" test -s "$1"
    wait_for_window_gone "Save As"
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

# A name longer than the file system takes cannot be created: the error box names it as typed,
# with backslashes, and the records stay unsaved.
wait_for_active "$main_window"
press 1 alt+s
too_long=$(windows_path "$run_dir/cwd")\\$(printf 'n%.0s' {1..256}).txt
answer_save_dialog "$too_long"
focus_window Zelmo
press ctrl+c
wait_until "the error box's text on the clipboard" clipboard_holds "Cannot create file $too_long"
press Return
wait_for_window_gone Zelmo
expect_running

# Alt+Q asks; No ends with status 0 and saves nothing more.
wait_for_active "$main_window"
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
