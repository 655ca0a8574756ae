#!/usr/bin/env bash
# What is copied out of the history list is what the list holds and what Save writes, a no-break
# space included: Ctrl+A and Ctrl+C, read back by another program from the clipboard and from
# the X11 selection, before and after a grade changes the list, and then the saved file.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

for tool in xclip xmodmap; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done

# Whether the X selection $1 (clipboard or primary) holds the bytes of the file $2.
selection_holds() {
    xclip -o -selection "$1" -t UTF8_STRING >"$scratch/$1" 2>/dev/null && cmp -s "$scratch/$1" "$2"
}

expect_selection() {
    wait_until "the $1 selection to hold the list" selection_holds "$1" "$2"
}

start_display
# A key of its own for the no-break space, on a key code the layout leaves free.
# awk reads the whole map: leaving early would end xmodmap with SIGPIPE, which pipefail reports.
free_key=$(xmodmap -pke | awk '$3 == "=" && NF == 3 && $2 > 8 && !found { print $2; found = 1 }')
[ -n "$free_key" ] || fail "no free key code for the no-break space"
xmodmap -e "keycode $free_key = nobreakspace nobreakspace"
start_zelmo

press a b
# The middle of the history list, then a no-break space after the first record's "tkf".
click_at 368 212
press ctrl+Home Right Right Right nobreakspace ctrl+a ctrl+c
printf 'tkf\302\2400101a001a\ntkf0101a002b\n' >"$scratch/copied"
expect_selection clipboard "$scratch/copied"
expect_selection primary "$scratch/copied"

# A grade adds a record and drops the selection; what was copied stays as it was.
click_field Edit6
press c
expect_selection clipboard "$scratch/copied"
expect_selection primary "$scratch/copied"

press alt+s
save_as history.txt
printf 'tkf\2400101a001a\r\ntkf0101a002b\r\ntkf0101a003c\r\n' >"$scratch/expected"
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"

wait_for_active "$main_window"
press alt+q
expect_exit 0
