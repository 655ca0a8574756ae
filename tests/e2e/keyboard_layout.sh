#!/usr/bin/env bash
# The access keys under a non-Latin keyboard layout: with Russian active and US second, the keys
# that carry R, S and Q on the US layout are Remove Last, Save and Quit, with Alt from anywhere
# and alone where a button or the window itself has the focus, as a desktop's shortcuts are.
# Digits still grade.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

if ! command -v setxkbmap >/dev/null 2>&1 || ! command -v xmodmap >/dev/null 2>&1; then
    fail "setxkbmap or xmodmap is not installed (scripts/install-deps.sh test installs them)"
fi

start_display
setxkbmap -layout ru,us
# The Russian letters typed below sit on the keys of r, s and q.
keymap=$(xmodmap -pke)
for letters in "Cyrillic_ka Cyrillic_KA r R" "Cyrillic_yeru Cyrillic_YERU s S" \
    "Cyrillic_shorti Cyrillic_SHORTI q Q"; do
    grep -q "= $letters\$" <<<"$keymap" || fail "no key carries $letters"
done

# Alt+R takes 003c away; the plain letter of R in the grade field is a refused grade, no Remove
# Last. Alt+S saves.
start_zelmo
press 1 2 3 alt+Cyrillic_ka 4 Cyrillic_ka
press alt+Cyrillic_yeru
save_as first.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a002b tkf0101a004d
expect_file "$run_dir/cwd/first.txt" "$scratch/expected"

# On a focused button the plain letters are the access keys: R removes, S saves, Q quits,
# without a question as nothing is unsaved.
wait_for_active "$main_window"
press 5
click_at 141 364
press Cyrillic_ka Cyrillic_yeru
save_as second.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a002b
expect_file "$run_dir/cwd/second.txt" "$scratch/expected"
wait_for_active "$main_window"
press Cyrillic_shorti
expect_exit 0

# With the window itself focused after a click on Save, the plain letter of R is Remove Last.
start_zelmo
press 1 2
click_at 405 28
save_as third.txt
wait_for_active "$main_window"
press Cyrillic_ka Tab 3 alt+Cyrillic_yeru
save_as fourth.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a003c
expect_file "$run_dir/cwd/fourth.txt" "$scratch/expected"
wait_for_active "$main_window"
press alt+Cyrillic_shorti
expect_exit 0

# The closing question answers the keys of N and Y too, alone and with Alt.
for answer in Cyrillic_te alt+Cyrillic_te Cyrillic_en alt+Cyrillic_en; do
    start_zelmo
    press 1
    press alt+Cyrillic_shorti
    focus_window Confirm
    press "$answer"
    case $answer in
        *Cyrillic_te)
            expect_exit 0
            expect_no_file_written "$run_dir/cwd"
            ;;
        *)
            save_as fifth.txt
            expect_exit 0
            records_file "$scratch/expected" tkf0101a001a
            expect_file "$run_dir/cwd/fifth.txt" "$scratch/expected"
            ;;
    esac
done

# The layouts changed while zelmo runs, US now first: the Russian keys still count by the letter
# they carry on the US layout.
start_zelmo
setxkbmap -layout us,ru
press 1 2 alt+Cyrillic_ka 3 alt+Cyrillic_yeru
save_as sixth.txt
records_file "$scratch/expected" tkf0101a001a tkf0101a003c
expect_file "$run_dir/cwd/sixth.txt" "$scratch/expected"
