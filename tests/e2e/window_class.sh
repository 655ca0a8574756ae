#!/usr/bin/env bash
# The window's class ties it to the desktop entry, so that docks and task bars show it as Zelmo,
# whatever the executable is called; the caption stays exactly Zelmof1 and the error box keeps
# the title made from the executable's name.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

desktop_entry=$(dirname "${BASH_SOURCE[0]}")/../../dist/linux/org.example.Zelmo.desktop
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ "$startup_class" = Zelmo ] ||
    fail "the desktop entry names the window class \"$startup_class\", not \"Zelmo\""

# A file that cannot be replaced: saving over it shows the error box.
error_box_after_a_save() {
    local title=$1
    : >"$run_dir/cwd/locked.txt"
    chmod a-w "$run_dir/cwd/locked.txt"
    press 1 alt+s
    focus_window "Save As"
    type_text locked.txt
    press Return
    focus_window "$title"
    press Return
    wait_for_window_gone "$title"
}

expect_window_class() {
    local class
    class=$(xprop -id "$main_window" WM_CLASS)
    [ "$class" = "WM_CLASS(STRING) = \"$1\", \"$startup_class\"" ] ||
        fail "the window's class is $class"
    local caption
    caption=$(xprop -id "$main_window" _NET_WM_NAME WM_NAME)
    [ "$caption" = "_NET_WM_NAME(UTF8_STRING) = \"Zelmof1\"
WM_NAME(STRING) = \"Zelmof1\"" ] || fail "the caption is $caption"
}

start_display

start_zelmo
expect_window_class zelmo
error_box_after_a_save zelmo
stop_zelmo

# Under another name the title follows the name, the class does not.
ln -s "$zelmo" "$scratch/DATA.EXE"
zelmo=$scratch/DATA.EXE
start_zelmo
expect_window_class DATA.EXE
error_box_after_a_save Data
