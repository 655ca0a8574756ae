# shellcheck shell=bash
# Sourced by the Windows tests: gives the test an X server of its own with openbox on it and a
# fresh Wine prefix, set up once, and ends both (and every Windows program of the prefix) however
# the test ends. Usage of a test: bash <test>.sh <Windows build folder>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=../e2e/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/checks.sh"

# shellcheck disable=SC2034  # the tests read it
windows_build=$(realpath "${1:?the Windows build folder (build-windows)}")
test_name=$(basename "${BASH_SOURCE[1]}" .sh)
# Wine's first start in a new prefix alone takes 10 to 20 s, longer on a busy machine.
patience=300

for tool in wine wineserver wineboot Xvfb openbox xdotool xprop import unzip wrestool wixl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh windows installs it)" >&2
        exit 77
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-wine.XXXXXX")
xvfb_pid=
openbox_pid=

wine_cleanup() {
    local status=$?
    trap - EXIT
    if [ "$status" -ne 0 ] && [ -n "$xvfb_pid" ] && import -silent -window root "$PWD/$test_name-failure.png" 2>/dev/null; then
        echo "The screen at the failure: $PWD/$test_name-failure.png" >&2
    fi
    if [ -d "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
    local pid
    for pid in "$openbox_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$scratch"
    exit "$status"
}
trap wine_cleanup EXIT
trap 'exit 143' TERM INT HUP

display_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start: $(cat "$scratch/xvfb.log")"
    grep -q '^[0-9][0-9]*$' "$scratch/display"
}

window_manager_ready() {
    kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended at start: $(cat "$scratch/openbox.log")"
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}

start_wine_desktop() {
    : >"$scratch/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "the X server to start" display_ready
    DISPLAY=:$(cat "$scratch/display")
    export DISPLAY
    unset XAUTHORITY WAYLAND_DISPLAY

    mkdir -p "$scratch/home/.config/openbox"
    echo '<openbox_config xmlns="http://openbox.org/3.4/rc"/>' >"$scratch/home/.config/openbox/rc.xml"
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config \
        openbox --config-file "$scratch/home/.config/openbox/rc.xml" >"$scratch/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_until "the window manager to manage the screen" window_manager_ready

    # A prefix of the test's own, in a home of its own: nothing of the machine's user is read or
    # changed. No Mono or Gecko installer prompts, and no Wine debug output in the test's log.
    export HOME=$scratch/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >"$scratch/wineboot.log" 2>&1 || fail "wineboot -i failed: $(cat "$scratch/wineboot.log")"
    # wineboot returns before the prefix's services are all up; the server ends once they are.
    wineserver -w
}

# The Windows path of a file of this machine, as a Windows program is given it.
windows_path() {
    winepath -w "$1" 2>/dev/null
}

# The title of a window on the test's screen, exact, or nothing.
visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | sed -n 1p
}

window_shown() {
    [ -n "$(visible_window "$1")" ]
}
