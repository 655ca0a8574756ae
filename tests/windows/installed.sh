#!/usr/bin/env bash
# Zelmo installed and started as its Start-menu shortcut starts it, from Program Files\Zelmo, under
# Wine on an X server of the test's own with a window manager: where Windows itself has the main
# window, the save dialog and the Confirm box, and what the save dialog offers after each save,
# into a folder typed whole and into one the user browsed to.
# usage: tests/windows/installed.sh <Windows build folder>
set -euo pipefail

windows_build=$(realpath "${1:?the Windows build folder (build-windows)}")
# shellcheck source-path=SCRIPTDIR source=../e2e/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh" "$windows_build/zelmo.exe"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
command -v xclip >/dev/null 2>&1 || fail "xclip is not installed (scripts/install-deps.sh windows installs it)"
window_rect=$windows_build/zelmo_window_rect.exe
[ -f "$window_rect" ] || fail "$window_rect is not built (make test-windows builds it)"
setup=$(find "$windows_build" -maxdepth 1 -name 'zelmo-*-windows-x86_64-setup.exe' | sed -n 1p)
[ -f "$setup" ] || fail "no setup program in $windows_build (make windows builds it)"

start_display
start_wine
setup_silently "$setup" || fail "the silent install failed: $(cat "$scratch/setup.log")"
install_dir=$WINEPREFIX/drive_c/Program\ Files/Zelmo

# "x y width height client-width client-height screen-x screen-y screen-width screen-height state
# activity" of the shown window titled $1, as Windows has it.
win32_rect() {
    wine "$window_rect" "$1" 2>/dev/null | tr -d '\r'
}
# Waits until Windows has the window titled $1 with its outer top-left corner at $2, $3 and, when
# given, the outer size $4 x $5.
expect_win32_place() {
    local title=$1 x=$2 y=$3 width=${4:-} height=${5:-}
    win32_place_is() {
        read -r -a rect <<<"$(win32_rect "$title")"
        [ "${#rect[@]}" -eq 12 ] && [ "${rect[0]}" = "$x" ] && [ "${rect[1]}" = "$y" ] || return 1
        [ -z "$width" ] || { [ "${rect[2]}" = "$width" ] && [ "${rect[3]}" = "$height" ]; }
    }
    if ! wait_until_quietly win32_place_is; then
        fail "Windows has \"$title\" at $(win32_rect "$title") (x y width height ...)," \
            "not at $x $y${width:+ $width $height}"
    fi
}
# A read that Wine, which owns the clipboard, leaves unanswered is tried again.
clipboard_is() {
    [ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r')" = "$1" ]
}

# Opens the save dialog with Alt+S, checks that it is titled as Windows titles it and stands
# centred across the main window's screen with its top a third of the way down, and that its
# name box holds the name $1 (nothing for none).
open_save_dialog() {
    local expected_name=$1
    focus "$main_window"
    press alt+s
    save_dialog=$(wait_for_window "Save As")
    wait_for_active "$save_dialog"
    wait_until "Wine to give the save dialog the keyboard" keyboard_focus_on "$save_dialog"
    local rect
    read -r -a rect <<<"$(win32_rect "Save As")"
    [ "${#rect[@]}" -eq 12 ] || fail "Windows has no shown window \"Save As\""
    expect_win32_place "Save As" "$((rect[6] + (rect[8] - rect[2]) / 2))" \
        "$((rect[7] + (rect[9] - rect[3]) / 3))"
    # What the name box holds, through the clipboard; the selection is then put back as it was.
    echo -n "(nothing copied)" | xclip -selection clipboard
    press End shift+Home ctrl+c
    if [ -n "$expected_name" ]; then
        wait_until_quietly clipboard_is "$expected_name" ||
            fail "the save dialog's name box holds \"$(timeout 10 xclip -o -selection clipboard)\", not \"$expected_name\""
    fi
}

dialog_gone() {
    ! xwininfo -id "$save_dialog" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Confirms what the dialog offers, as is, and waits for the file $1 to hold the records $2...
confirm_offered() {
    local file=$1
    shift
    press Return
    wait_until "the save dialog to go away" dialog_gone
    records_file "$scratch/expected" "$@"
    wait_for_file "$file" "$scratch/expected"
}

# A grade key in the grade field, which a save leaves without the focus.
grade() {
    focus "$main_window"
    click_field Edit6
    press "$1"
}

# As the Start-menu shortcut starts it: the installed program, in the install folder.
zelmo='C:\Program Files\Zelmo\zelmo.exe'
zelmo_folder=$install_dir
start_zelmo
expect_win32_place Zelmof1 197 116 575 440

# The first save goes to a folder typed whole; the next two dialogs offer it, folder and name.
mkdir -p "$scratch/typed" "$scratch/browsed"
grade 1
open_save_dialog ""
press BackSpace
type_text "$(windows_path "$scratch/typed/t2")"
confirm_offered "$scratch/typed/t2" tkf0101a001a
grade 2
open_save_dialog t2
confirm_offered "$scratch/typed/t2" tkf0101a001a tkf0101a002b
grade 3
open_save_dialog t2
confirm_offered "$scratch/typed/t2" tkf0101a001a tkf0101a002b tkf0101a003c

# A folder the user goes to inside the dialog, and a name typed there, are offered next time.
grade 4
open_save_dialog t2
press BackSpace
type_text "$(windows_path "$scratch/browsed")"
press Return End shift+Home BackSpace
type_text t4
confirm_offered "$scratch/browsed/t4" tkf0101a001a tkf0101a002b tkf0101a003c tkf0101a004d
grade 5
open_save_dialog t4
confirm_offered "$scratch/browsed/t4" tkf0101a001a tkf0101a002b tkf0101a003c tkf0101a004d \
    tkf0101a005e

# The Confirm box's frame stands at 200, 200 on the screen.
grade 1
focus "$main_window"
press alt+q
confirm=$(wait_for_window Confirm)
expect_win32_place Confirm 200 200
focus "$confirm"
press n
expect_exit 0

# Nothing was written into the program's folder, which a user cannot write and which must go with
# an uninstall.
strays=$(cd "$install_dir" && find . -name 't[0-9]*')
[ -z "$strays" ] || fail "a save went into Program Files\\Zelmo: $strays"

# Started with the system's show-maximised command, the window is maximised; with
# show-minimised-without-activation, minimised and not active.
win32_state_is() {
    read -r -a rect <<<"$(win32_rect Zelmof1)"
    [ "${#rect[@]}" -eq 12 ] && [ "${rect[10]} ${rect[11]}" = "$1" ]
}
zelmo_launcher=(start /wait /max)
start_zelmo
wait_until_quietly win32_state_is "maximized active" ||
    fail "started with start /max, Windows has the window $(win32_rect Zelmof1)"
press alt+F4
expect_exit 0
# A minimised window is not on the screen to wait for: Wine's start returns once it has started
# zelmo, and the test's end stops it with the Wine server.
(cd "$install_dir" && wine start /min "$zelmo" >"$scratch/minimised.log" 2>&1)
wait_until_quietly win32_state_is "minimized inactive" ||
    fail "started with start /min, Windows has the window $(win32_rect Zelmof1)"
echo "PASS: $test_name"
