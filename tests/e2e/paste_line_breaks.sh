#!/usr/bin/env bash
# Text with a line break put into each of the six fields by every way a person has: Shift+Insert
# and Ctrl+V from the clipboard, the context menu's Paste, a middle click on the X11 selection,
# and a drop from another program's window. Each field takes the text up to the line break only,
# so every grade that follows commits a whole record, and the saved file holds them, one a line.
# Usage: bash paste_line_breaks.sh <path of zelmo> <path of the tests' drag source>
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

drag_source=$(realpath "${2:?path of the tests drag source}")
command -v xclip >/dev/null 2>&1 || fail "xclip is not installed (scripts/install-deps.sh test installs it)"
helper_pids=()

# The harness's clean-up, after the clipboard owners and the drag source are gone.
finish() {
    local status=$? pid
    for pid in "${helper_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    set +e
    (exit "$status")
    cleanup
}
trap finish EXIT

# Makes xclip own the selection $1 (clipboard or primary) with the bytes of the file $2, and
# waits until the X server hands them out.
offer() {
    xclip -quiet -selection "$1" -in "$2" 2>/dev/null &
    helper_pids+=("$!")
    wait_until "the $1 selection to hold $(cat -A "$2")" selection_holds "$1" "$2"
}

selection_holds() {
    xclip -selection "$1" -out 2>/dev/null | cmp -s - "$2"
}

# The drag source's own window, on the screen, and its output.
drag_window=
drag_log=$scratch/drag.log

# Drags the text the drag source offers onto the field $1: the button is released only once the
# field has taken the drag, as a person sees the pointer change.
drop_onto() {
    local source_geometry target
    read -r -a source_geometry <<<"$(window_geometry "$drag_window")"
    read -r -a target <<<"$(field_point "$1")"
    : >"$drag_log"
    xdotool mousemove "$((source_geometry[0] + 100))" "$((source_geometry[1] + 50))" mousedown 1
    wait_for_drag_over "$1" "${target[@]}"
    xdotool mouseup 1
    wait_until "the drag to end" grep -q '^dropped$\|^refused$' "$drag_log"
    grep -q '^dropped$' "$drag_log" || fail "$1 refused the drop"
}

# Moves the pointer over the field, one step a tenth of a second, until the field takes the drag.
wait_for_drag_over() {
    local field=$1 x=$2 y=$3 step=0
    until grep -q '^accepted$' "$drag_log"; do
        step=$((step + 1))
        [ "$step" -lt $((patience * 10)) ] || fail "$field never took the drag"
        xdotool mousemove "$((x - step % 2))" "$y"
        sleep 0.1
    done
}

start_display
start_zelmo

# What the fields hold, to work out each record; the sequence number counts up after a commit.
declare -A held=([Edit1]=tk [Edit2]=f01 [Edit3]=01 [Edit4]=a [Edit5]=001)
records=()

commit() {
    records+=("${held[Edit1]}${held[Edit2]}${held[Edit3]}${held[Edit4]}${held[Edit5]}$1")
    held[Edit5]=$(printf '%03d' $((10#${held[Edit5]} + 1)))
}

# The text for the field $1 on the way $2: a value of the field's length, so that the field turns
# lime only when nothing but the first line came in.
value_for() {
    local way_number=$2
    case $1 in
        Edit1) echo "p$way_number" ;;
        Edit2) echo "q0$way_number" ;;
        Edit3) echo "r$way_number" ;;
        Edit4) echo "$way_number" ;;
        Edit5) echo "10$way_number" ;;
        Edit6) echo b ;;
    esac
}

# Empties a code field, as a person does: the click selects it all, Backspace takes it away.
empty_field() {
    click_field "$1"
    press BackSpace
    wait_for_colour "$1" "$light_red"
}

# The picture of the sequence number's text, which a commit moves on.
sequence_picture() {
    local point
    read -r -a point <<<"$(field_point Edit5)"
    import -silent -window root -crop "60x13+$((point[0] - 106))+$((point[1] - 6))" +repage rgb:- | md5sum
}

sequence_moved_from() {
    [ "$(sequence_picture)" != "$1" ]
}

paste_by() {
    local way=$1 field=$2 point
    read -r -a point <<<"$(field_point "$field")"
    case $way in
        shift_insert) press shift+Insert ;;
        ctrl_v) press ctrl+v ;;
        # The menu key opens the same menu as a right click; the application takes P for Paste
        # from the menu, which it has opened by then, however late the keys arrive.
        menu) press Menu p ;;
        middle_click) xdotool mousemove "${point[0]}" "${point[1]}" click 2 ;;
        drop) drop_onto "$field" ;;
    esac
}

ways=(shift_insert ctrl_v menu middle_click drop)
for way_number in "${!ways[@]}"; do
    way=${ways[$way_number]}
    for field in Edit1 Edit2 Edit3 Edit4 Edit5 Edit6; do
        # Ctrl+V reaches the grade field's key filter as a character and is refused there.
        [ "$way" = ctrl_v ] && [ "$field" = Edit6 ] && continue
        value=$(value_for "$field" "$way_number")
        if [ "$field" = Edit6 ]; then
            printf '%s\r\n' "$value" >"$scratch/pasted"
        else
            printf '%s\r\nsecond line\n' "$value" >"$scratch/pasted"
            empty_field "$field"
        fi
        case $way in
            shift_insert | ctrl_v | menu) offer clipboard "$scratch/pasted" ;;
            middle_click) offer primary "$scratch/pasted" ;;
            drop)
                if [ -n "$drag_window" ]; then
                    kill "${helper_pids[-1]}"
                    wait "${helper_pids[-1]}" 2>/dev/null || true
                fi
                "$drag_source" "$scratch/pasted" >>"$drag_log" 2>&1 &
                helper_pids+=("$!")
                wait_until "the drag source's window" window_shown "Drag source"
                drag_window=$(visible_window "Drag source")
                ;;
        esac
        # A code field has the focus since it was emptied; a key or the menu needs it in Edit6 too.
        case $field:$way in
            Edit6:shift_insert | Edit6:menu) click_field Edit6 ;;
        esac
        sequence_before=$(sequence_picture)
        paste_by "$way" "$field"
        # Pressing on the drag source gave it the focus.
        [ "$way" != drop ] || focus "$main_window"
        if [ "$field" = Edit6 ]; then
            commit "$value"
        else
            wait_for_colour "$field" "$lime"
            held[$field]=$value
            click_field Edit6
            sequence_before=$(sequence_picture)
            press c
            commit c
        fi
        # Input sent while the context menu still holds the pointer would go to the menu.
        wait_until "the record to be committed" sequence_moved_from "$sequence_before"
    done
done

focus "$main_window"
press alt+s
save_as history.txt
records_file "$scratch/expected" "${records[@]}"
expect_file "$run_dir/cwd/history.txt" "$scratch/expected"
