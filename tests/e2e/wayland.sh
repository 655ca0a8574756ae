#!/usr/bin/env bash
# Zelmo under a Wayland compositor, as a person on sway gets it: grades, Alt+R, Alt+S through the
# save dialog, the compositor's close asking the closing question, and the window named by the
# desktop entry's id. sway runs headless and refuses to run as root, so a root run hands it and
# zelmo to an unprivileged user. Usage: bash wayland.sh <path of zelmo>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

built_zelmo=$(realpath "${1:?path of the zelmo executable}")
source_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")

for tool in sway swaymsg wtype grim jq setpriv cmp convert; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done

# The id the desktop entry is installed under, which the compositor must see as the app id.
desktop_entry=$(find "$source_dir/dist/linux" -name '*.desktop' -print -quit)
app_id=$(basename "$desktop_entry" .desktop)

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi

# The user must reach the test's folder; a private TMPDIR of root's it cannot.
base=${TMPDIR:-/tmp}
if ! "${as_user[@]}" test -x "$base"; then
    base=/tmp
fi
scratch=$(mktemp -d "$base/zelmo-wayland.XXXXXX")
chmod 755 "$scratch"
mkdir -m 700 "$scratch/runtime"
mkdir "$scratch/home" "$scratch/cwd" "$scratch/bin" "$scratch/screen"
# The user may not reach the build folder: zelmo runs from a copy.
cp "$built_zelmo" "$scratch/bin/zelmo"
chmod 755 "$scratch/bin" "$scratch/bin/zelmo"
if [ "${#as_user[@]}" -gt 0 ]; then
    chown "$(id -u nobody):$(id -g nobody)" "$scratch/runtime" "$scratch/home" "$scratch/cwd" \
        "$scratch/screen"
fi
sway_pid=
keyboard_pid=
zelmo_pid=

cleanup() {
    local status=$?
    trap - EXIT
    set +e
    if [ "$status" -ne 0 ] && [ -n "${WAYLAND_DISPLAY:-}" ] && command -v grim >/dev/null; then
        if client grim "$scratch/screen/failure.png" && cp "$scratch/screen/failure.png" "$PWD/wayland-failure.png"; then
            echo "The screen at the failure: $PWD/wayland-failure.png" >&2
        fi
        echo "Windows: $(windows | paste -sd ' ')" >&2
    fi
    if [ "$status" -ne 0 ]; then
        for log in zelmo sway; do
            if [ -s "$scratch/$log.log" ]; then
                echo "$log's output:" >&2
                tail -n 30 "$scratch/$log.log" | sed 's/^/    /' >&2
            fi
        done
    fi
    for pid in $zelmo_pid $keyboard_pid $sway_pid; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Runs a Wayland client of the compositor as its user, with nothing of the caller's environment.
client() {
    "${as_user[@]}" env -i PATH="$PATH" HOME="$scratch/home" LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/home/state" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
        SWAYSOCK="$SWAYSOCK" "$@"
}

sway_ready() {
    kill -0 "$sway_pid" 2>/dev/null || fail "sway ended at start"
    compgen -G "$scratch/runtime/wayland-*.lock" >/dev/null &&
        compgen -G "$scratch/runtime/sway-ipc.*.sock" >/dev/null
}

start_sway() {
    printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution 1280x1024" >"$scratch/sway.conf"
    "${as_user[@]}" env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1 &
    sway_pid=$!
    wait_until "sway to start" sway_ready
    local lock socket
    lock=$(compgen -G "$scratch/runtime/wayland-*.lock" | sed -n 1p)
    WAYLAND_DISPLAY=$(basename "$lock" .lock)
    socket=$(compgen -G "$scratch/runtime/sway-ipc.*.sock" | sed -n 1p)
    SWAYSOCK=$socket
}

# A keyboard that stays for the whole test. The compositor has no keyboard of its own: without
# this one, each wtype call would bring the seat's only keyboard and take it away again, the
# window would get the keyboard afresh each time, and Qt makes a window active only a round trip
# after it gets the keyboard, so the Alt shortcuts typed in that call would find no active
# window and be dropped. Started directly rather than through client, so that its process is
# the one the clean-up kills: a sleeping wtype never notices the compositor has gone.
start_keyboard() {
    "${as_user[@]}" env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wtype -s 86400000 >"$scratch/keyboard.log" 2>&1 &
    keyboard_pid=$!
    wait_until "the compositor to have a keyboard" keyboard_present
}

keyboard_present() {
    kill -0 "$keyboard_pid" 2>/dev/null || fail "the lasting wtype keyboard ended at start"
    [ "$(client swaymsg -t get_inputs | jq '[.[] | select(.type == "keyboard")] | length')" -gt 0 ]
}

# Each view on the compositor as "app id<TAB>title<TAB>focused".
windows() {
    client swaymsg -t get_tree |
        jq -r '.. | objects | select(.app_id? != null) | [.app_id, .name, .focused] | @tsv'
}

zelmo_running() {
    [ -n "$zelmo_pid" ] && [ ! -e "$scratch/status" ]
}

# The window titled $1 has the keyboard: typed keys go to it.
focused_window() {
    zelmo_running || fail "zelmo exited with $(cat "$scratch/status") while \"$1\" was awaited"
    windows | awk -F '\t' -v title="$1" '$2 == title && $3 == "true" { found = 1 } END { exit !found }'
}

wait_for_focus() {
    wait_until "the window \"$1\" to have the focus" focused_window "$1"
}

window_gone() {
    ! windows | awk -F '\t' -v title="$1" '$2 == title { found = 1 } END { exit !found }'
}

start_zelmo() {
    local environment=(QT_QPA_PLATFORM=wayland)
    local name value
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        value=${!name:-}
        [ -n "$value" ] || continue
        # The user may not read a suppressions file in the source tree: it gets a copy.
        if [[ $value =~ suppressions=([^:]*) ]]; then
            cp "${BASH_REMATCH[1]}" "$scratch/bin/$name.supp"
            chmod 644 "$scratch/bin/$name.supp"
            value=${value/"suppressions=${BASH_REMATCH[1]}"/"suppressions=$scratch/bin/$name.supp"}
        fi
        environment+=("$name=$value")
    done
    # Qt's Wayland plugin has Mesa's graphics driver loaded and unloaded again, which leaks; the
    # fast unwinder stops inside the unloaded driver, where no suppression can name the library.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        environment+=("ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0")
    fi
    (
        cd "$scratch/cwd"
        client "${environment[@]}" "$scratch/bin/zelmo" >"$scratch/zelmo.log" 2>&1 &
        echo "$!" >"$scratch/pid.part"
        mv "$scratch/pid.part" "$scratch/pid"
        if wait "$!"; then echo 0; else echo "$?"; fi >"$scratch/status.part"
        mv "$scratch/status.part" "$scratch/status"
    ) &
    wait_until "zelmo to start" test -s "$scratch/pid"
    zelmo_pid=$(cat "$scratch/pid")
    wait_for_focus Zelmof1
}

expect_exit() {
    wait_until "zelmo to exit" test -e "$scratch/status"
    [ "$(cat "$scratch/status")" = "$1" ] || fail "zelmo exited with $(cat "$scratch/status"), not $1"
    zelmo_pid=
}

# Types through wtype's virtual keyboard (its arguments: text, -M/-m modifiers, -k key names).
# The caller then waits for what the keys do before typing more.
keys() {
    client wtype "$@"
}

# "x y" of the main window's client area on the screen.
main_window_origin() {
    client swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? != null and .name == "Zelmof1") |
        "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y)"' | sed -n 1p
}

# How many lines of text the history list shows on the screen.
records_shown() {
    local origin
    read -r -a origin <<<"$(main_window_origin)"
    [ "${#origin[@]}" -eq 2 ] || return 1
    client grim "$scratch/screen/shot.png" || return 1
    history_lines "$scratch/screen/shot.png" "${origin[0]}" "${origin[1]}"
}

start_sway
start_keyboard
start_zelmo
[ "$(windows | awk -F '\t' '$2 == "Zelmof1" { print $1 }')" = "$app_id" ] ||
    fail "the window's app id is not $app_id: $(windows | paste -sd ' ')"

# f is refused; Alt+R takes away 003c, and the sequence goes on at 004. Each step shows on the
# screen before the next is typed.
keys 12f3
wait_for_records 3
keys -M alt r -m alt
wait_for_records 2
keys 5
wait_for_records 3
keys -M alt s -m alt
wait_for_focus "Save As"
keys history.txt -k Return
printf '%s\r\n' tkf0101a001a tkf0101a002b tkf0101a004e >"$scratch/expected"
wait_for_file "$scratch/cwd/history.txt" "$scratch/expected"
wait_until "the save dialog to go away" window_gone "Save As"

# The compositor's close of the window, with a record unsaved, asks first; No leaves the file
# as it was saved.
wait_for_focus Zelmof1
keys 1
wait_for_records 4
client swaymsg "[app_id=\"$app_id\" title=\"^Zelmof1\$\"] kill" >/dev/null
wait_for_focus Confirm
keys n
expect_exit 0
expect_file "$scratch/cwd/history.txt" "$scratch/expected"
