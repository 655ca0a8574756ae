#!/usr/bin/env bash
# The window's icon, the code fields' colours on the real screen, the select-on-click of a code
# field, and the pending grade that a field turning valid again throws away.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

start_display
start_zelmo

wait_for_colour Edit1 "$lime"
wait_for_colour Edit5 "$lime"
# The icon comes once the window is up, from the icon theme or the built-in image.
wait_until "the window's icon" window_has_icon "$main_window"

# A click selects the whole text; End puts the caret behind it, so x makes tkx.
click_field Edit1
press End x
wait_for_colour Edit1 "$light_red"

# While Edit1 is invalid the grade stays in the grade field instead of being committed...
click_field Edit6
press 1
# ...and the BackSpace that makes Edit1 valid again empties the grade field.
click_field Edit1
press End BackSpace
wait_for_colour Edit1 "$lime"

# Overtyping the selection a click made: zz, still valid. Had the click not selected, the
# field would read tkzz and nothing would be committed below.
click_field Edit1
press z z
click_field Edit6
press 2
press alt+s
save_as history.txt

records_file "$scratch/expected" zzf0101a001b
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
