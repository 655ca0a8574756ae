# shellcheck shell=bash
# Sourced by every end-to-end test: gives the test its own X server with a window manager on it,
# runs the built zelmo there as a person would start it, in a private home, and offers the
# keyboard, mouse, screen and file checks the tests share. Usage of a test:
# bash <test>.sh <path of zelmo>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

zelmo=$(realpath "${1:?path of the zelmo executable}")
test_name=$(basename "${BASH_SOURCE[1]}" .sh)

for tool in Xvfb openbox dbus-launch xdotool xprop xwininfo import convert cmp; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done

# Validity colours of the code fields, as the screen shows them, for the tests.
# shellcheck disable=SC2034
lime=0,255,0
# shellcheck disable=SC2034
light_red=255,170,170

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-e2e.XXXXXX")
xvfb_pid=
openbox_pid=
bus_pid=
zelmo_pid=
run_dir=
runs=0
main_window=
# Where zelmo keeps its recovery journals: each run's own, unless a test that restores records
# of an earlier run sets one for all its runs.
state_home=
# Set while a start is to offer the records of a journal left over.
offer_expected=
# NAME=value pairs a test adds to zelmo's environment.
zelmo_environment=()

# Kills what this test started, whatever state the test failed in. On a failure the screen is
# kept beside the test's build folder, with zelmo's own output, to show what went wrong.
cleanup() {
    local status=$?
    trap - EXIT
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ]; then
        if import -silent -window root "$PWD/$test_name-failure.png" 2>/dev/null; then
            echo "The screen at the failure: $PWD/$test_name-failure.png" >&2
        fi
        if [ -n "$run_dir" ] && [ -s "$run_dir/zelmo.log" ]; then
            echo "zelmo's output, run $runs:" >&2
            sed 's/^/    /' "$run_dir/zelmo.log" >&2
        fi
        if zelmo_running; then
            show_waiting_zelmo >&2
        fi
        if [ -n "$openbox_pid" ] && ! kill -0 "$openbox_pid" 2>/dev/null; then
            echo "openbox has ended; its output:" >&2
            sed 's/^/    /' "$scratch/openbox.log" >&2
        fi
    fi
    stop_zelmo
    local pid
    for pid in "$bus_pid" "$openbox_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# What a zelmo that is still running at a failure is waiting in: each thread's state and the
# kernel call it sleeps in, and any program it started.
show_waiting_zelmo() {
    local task
    echo "zelmo was still running; its threads (name, state, waiting in):"
    for task in "/proc/$zelmo_pid/task/"*; do
        echo "    $(cat "$task/comm" 2>/dev/null) $(awk '{ print $3 }' "$task/stat" 2>/dev/null)" \
            "$(cat "$task/wchan" 2>/dev/null)"
    done
    echo "the programs it started:"
    ps -o pid=,args= --ppid "$zelmo_pid" | sed 's/^/    /' || true
}

display_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start: $(cat "$scratch/xvfb.log")"
    grep -q '^[0-9][0-9]*$' "$scratch/display"
}

# An X server of our own on a display number it picks itself, so that tests run side by side,
# with a window manager that manages it as a person's desktop would.
start_display() {
    : >"$scratch/display"
    # No reset when the last client leaves: a keyboard layout set by the test stays.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "the X server to start" display_ready
    DISPLAY=:$(cat "$scratch/display")
    export DISPLAY
    unset XAUTHORITY WAYLAND_DISPLAY
    wait_until "the X server to take connections" display_answers
    start_window_manager
    start_session_bus
}

# A session bus, as every desktop has. Without one, Qt has libdbus start a bus of its own through
# dbus-launch --autolaunch while zelmo starts, which holds up the start and outlives the test.
start_session_bus() {
    eval "$(dbus-launch --sh-syntax --exit-with-x11)"
    export DBUS_SESSION_BUS_ADDRESS
    bus_pid=$DBUS_SESSION_BUS_PID
}

display_answers() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start: $(cat "$scratch/xvfb.log")"
    xprop -root >/dev/null 2>&1
}

# Openbox with a configuration of the test's own: nothing of the machine's user is read, and
# the keys and clicks a desktop gives are there (Alt+F4, Alt+Tab, Alt+Space for the window menu,
# click to focus, the frame's boxes).
start_window_manager() {
    local home=$scratch/openbox
    mkdir -p "$home/config/openbox"
    write_openbox_config >"$home/config/openbox/rc.xml"
    echo '<openbox_menu xmlns="http://openbox.org/3.4/menu"/>' >"$home/config/openbox/menu.xml"
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_CONFIG_DIRS="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
        openbox --config-file "$home/config/openbox/rc.xml" >"$scratch/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_until "the window manager to manage the screen" window_manager_ready
}

window_manager_ready() {
    kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended at start: $(cat "$scratch/openbox.log")"
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$check" ] && [ "$(xprop -id "$check" _NET_WM_NAME 2>/dev/null)" = \
        '_NET_WM_NAME(UTF8_STRING) = "Openbox"' ]
}

write_openbox_config() {
    cat <<'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-space"><action name="ShowMenu"><menu>client-menu</menu></action></keybind>
    <keybind key="A-Tab">
      <action name="NextWindow">
        <dialog>no</dialog>
        <finalactions><action name="Focus"/><action name="Raise"/></finalactions>
      </action>
    </keybind>
  </keyboard>
  <mouse>
    <context name="Client Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
CONFIG
}

# Starts zelmo in a fresh folder of its own (working folder, home, configuration, runtime), with
# nothing of the caller's environment but the sanitizers' options, waits for its window and
# activates it. Each run gets its own folder, so a second run sees no trace of the first, not
# even a recovery journal, unless the test has set $state_home.
start_zelmo() {
    runs=$((runs + 1))
    run_dir=$scratch/run$runs
    mkdir -p "$run_dir/cwd" "$run_dir/home" "$run_dir/config" "$run_dir/data" "$run_dir/cache"
    mkdir -m 700 "$run_dir/runtime"
    local environment=(PATH="$PATH" DISPLAY="$DISPLAY" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
        HOME="$run_dir/home" XDG_CONFIG_HOME="$run_dir/config" XDG_DATA_HOME="$run_dir/data"
        XDG_CACHE_HOME="$run_dir/cache" XDG_RUNTIME_DIR="$run_dir/runtime"
        XDG_STATE_HOME="${state_home:-$run_dir/state}")
    local name
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        if [ -n "${!name:-}" ]; then
            environment+=("$name=${!name}")
        fi
    done
    environment+=("${zelmo_environment[@]}")
    run_zelmo "$run_dir/cwd" env -i "${environment[@]}" "$zelmo"
}

# Runs the command that follows the folder $1, the command that is zelmo for the test (env -i ...
# zelmo, wine zelmo.exe), in that folder, waits for its window and activates it. A subshell waits
# for zelmo and leaves its exit status in a file, so that the test can wait for the exit with a
# time limit.
run_zelmo() {
    local folder=$1
    shift
    (
        cd "$folder"
        "$@" >"$run_dir/zelmo.log" 2>&1 &
        echo "$!" >"$run_dir/pid.part"
        mv "$run_dir/pid.part" "$run_dir/pid"
        if wait "$!"; then echo 0; else echo "$?"; fi >"$run_dir/status.part"
        mv "$run_dir/status.part" "$run_dir/status"
    ) 2>"$run_dir/launch.log" &
    wait_until "zelmo to start" test -s "$run_dir/pid"
    zelmo_pid=$(cat "$run_dir/pid")
    main_window=$(wait_for_window Zelmof1)
    # A start that offers to restore records asks at once, and the question takes the activation.
    if [ -z "$offer_expected" ]; then
        focus "$main_window"
    fi
}

zelmo_running() {
    [ -n "$zelmo_pid" ] && [ ! -e "$run_dir/status" ]
}

stop_zelmo() {
    if zelmo_running; then
        kill -KILL "$zelmo_pid" 2>/dev/null || true
        wait_until "zelmo to be killed" test -e "$run_dir/status"
    fi
    zelmo_pid=
}

# Waits for zelmo to end by itself and checks its exit status.
expect_exit() {
    local expected=$1
    wait_until "zelmo to exit" test -e "$run_dir/status"
    local status
    status=$(cat "$run_dir/status")
    [ "$status" = "$expected" ] || fail "zelmo exited with $status, not $expected"
    zelmo_pid=
}

expect_running() {
    zelmo_running || fail "zelmo has exited with $(cat "$run_dir/status") while it should run"
}

# The first mapped window whose title is exactly $1, or nothing.
visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sed -n 1p
}

window_shown() {
    [ -n "$(visible_window "$1")" ]
}

# Zelmo's windows can only come while it runs: an early exit fails at once.
zelmo_window_shown() {
    zelmo_running ||
        fail "zelmo exited with $(cat "$run_dir/status") in run $runs while a window \"$1\" was awaited"
    window_shown "$1"
}

window_gone() {
    [ -z "$(visible_window "$1")" ]
}

# Prints the id of the window titled $1 once it is on the screen.
wait_for_window() {
    wait_until "the window \"$1\"" zelmo_window_shown "$1"
    visible_window "$1"
}

# Activates the window titled $1 once it is on the screen: a box or dialog zelmo opens.
focus_window() {
    local window
    window=$(wait_for_window "$1")
    focus "$window"
}

window_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Whether the window manager holds the window $1 minimised.
window_minimised() {
    local state
    state=$(xprop -id "$1" WM_STATE 2>/dev/null)
    grep -q '^[[:space:]]*window state: Iconic$' <<<"$state"
}

# Clicks the close box at the right end of the window's title bar, as openbox's theme of the
# tests draws it.
click_close_box() {
    local outer
    read -r -a outer <<<"$(window_outer_geometry "$1")"
    xdotool mousemove "$((outer[0] + outer[2] - 12))" "$((outer[1] + 9))" click 1
}

# Waits until the window manager has made the window $1 the active one by itself.
wait_for_active() {
    wait_until "the window $1 to be active" window_active "$1"
}

wait_for_window_gone() {
    wait_until "the window \"$1\" to go away" window_gone "$1"
}

# Activates a window through the window manager, as a click on it or Alt+Tab would, and waits
# until it is the active one.
focus() {
    xdotool windowactivate --sync "$1"
}

# Sends key names (xdotool's: 1, a, space, alt+r, shift+Tab, ...) in one burst, as fast as
# the X server takes them.
press() {
    xdotool key --delay 0 "$@"
}

type_text() {
    xdotool type --delay 0 "$1"
}

# "x y width height" of a window's client area, on the screen, without the frame.
window_geometry() {
    xwininfo -id "$1" | sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | paste -sd ' '
}

# "x y width height" of a window with the frame the window manager put around it.
window_outer_geometry() {
    local client extents
    read -r -a client <<<"$(window_geometry "$1")"
    # left, right, top, bottom
    IFS=', ' read -r -a extents <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS |
        sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')"
    [ "${#extents[@]}" -eq 4 ] || extents=(0 0 0 0)
    echo "$((client[0] - extents[0])) $((client[1] - extents[2]))" \
        "$((client[2] + extents[0] + extents[1])) $((client[3] + extents[2] + extents[3]))"
}

# Whether the window titled $1 has the top-left corner of its frame at $2, $3.
window_at() {
    local window geometry
    window=$(visible_window "$1")
    [ -n "$window" ] || return 1
    read -r -a geometry <<<"$(window_outer_geometry "$window")"
    [ "${geometry[0]}" -eq "$2" ] && [ "${geometry[1]}" -eq "$3" ]
}

# Screen position of a point given in the main window's client area.
screen_point() {
    local geometry
    read -r -a geometry <<<"$(window_geometry "$main_window")"
    echo "$((geometry[0] + $1)) $((geometry[1] + $2))"
}

# The point inside an edit box where its background shows: right of any short text, clear of
# its edge. Edit boxes are 120 by 21; their client positions come from the window's layout.
field_point() {
    case $1 in
        Edit1) screen_point 190 66 ;;
        Edit2) screen_point 190 116 ;;
        Edit3) screen_point 190 165 ;;
        Edit4) screen_point 190 215 ;;
        Edit5) screen_point 190 264 ;;
        Edit6) screen_point 190 314 ;;
        *) fail "no position known for $1" ;;
    esac
}

# Clicks the point $1, $2 of the main window's client area. No --sync on the move: it waits for
# a motion that never comes when the pointer is already there. The X server handles the move
# before the click anyway.
click_at() {
    local point
    read -r -a point <<<"$(screen_point "$1" "$2")"
    xdotool mousemove "${point[0]}" "${point[1]}" click 1
}

click_field() {
    local point
    read -r -a point <<<"$(field_point "$1")"
    xdotool mousemove "${point[0]}" "${point[1]}" click 1
}

# Colour of a screen pixel as "red,green,blue".
pixel() {
    import -silent -window root "$scratch/screen.png"
    convert "$scratch/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

field_colour_is() {
    local point
    read -r -a point <<<"$(field_point "$1")"
    last_colour=$(pixel "${point[0]}" "${point[1]}")
    [ "$last_colour" = "$2" ]
}

pixel_is() {
    last_colour=$(pixel "$1" "$2")
    [ "$last_colour" = "$3" ]
}

# Waits until the screen pixel at $1, $2 shows the colour $3 ("red,green,blue").
wait_for_pixel() {
    wait_until "the pixel at $1, $2 to turn $3" pixel_is "$1" "$2" "$3"
}

# How many lines of text the history list shows on the screen.
records_shown() {
    local origin
    read -r -a origin <<<"$(window_geometry "$main_window")"
    import -silent -window root "$scratch/records.png" || return 1
    history_lines "$scratch/records.png" "${origin[0]}" "${origin[1]}"
}

# Colours appear once the window has repainted, so wait for them.
wait_for_colour() {
    last_colour=
    local tries=$((patience * 4))
    until field_colour_is "$1" "$2"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$1 stayed $last_colour instead of turning $2"
        sleep 0.25
    done
}

# The size of the first image in the icon a window shows in the task bar, as "width,height";
# nothing while it has none.
window_icon_size() {
    xprop -id "$1" 32c _NET_WM_ICON 2>/dev/null |
        sed -n 's/^_NET_WM_ICON(CARDINAL) = \([0-9]*\), \([0-9]*\),.*/\1,\2/p'
}

window_has_icon() {
    local size
    IFS=, read -r -a size <<<"$(window_icon_size "$1")"
    [ "${#size[@]}" -eq 2 ] && [ "${size[0]}" -gt 0 ] && [ "${size[0]}" = "${size[1]}" ]
}

# Answers the open save dialog with a file name typed into its file-name box, and waits until
# the file is written into the dialog's folder, zelmo's empty working folder, and the dialog is
# gone. In an empty folder the name completes to nothing, so no completion list opens to take
# the Return for itself. The window manager then hands the main window back:
# wait_for_active "$main_window" before typing into it.
save_as() {
    local name=$1
    focus_window "Save As"
    type_text "$name"
    press Return
    wait_until "the file $name" test -e "$run_dir/cwd/$name"
    wait_for_window_gone "Save As"
}

# Writes the records, each followed by CR LF, into the file $1.
records_file() {
    local file=$1
    shift
    printf '%s\r\n' "$@" >"$file"
}

expect_no_file_written() {
    local written
    written=$(find "$1" -mindepth 1 -print -quit)
    [ -z "$written" ] || fail "$written was written although nothing was saved"
}
