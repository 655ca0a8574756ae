# shellcheck shell=bash
# Sourced by the Windows tests: a Wine prefix of the test's own, made fresh for each run, in the
# folder $scratch that the sourcing test removes, in a home of its own: nothing of the machine's
# user is read or changed, not even the menu entries Wine makes for a shortcut an installer puts
# into the Start menu. Wine's own dialogs (Mono, Gecko, crash reports) stay away, and its
# debugging output too. After the end-to-end harness, it also starts zelmo.exe through Wine.

: "${scratch:?the scratch folder of the sourcing test}"

for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh windows installs it)"
done

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads this machine's file names in the locale's encoding: UTF-8, as on a desktop, also
# when the test is started with no locale at all.
export LC_ALL=C.UTF-8

# Makes the prefix and keeps its server running until stop_wine, so that each program starts
# without a new server's start-up.
start_wine() {
    export HOME=$scratch/wine-home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export WINEPREFIX=$scratch/wineprefix
    mkdir -p "$HOME" "$WINEPREFIX"
    wineserver -p
    wineboot -i >"$scratch/wineboot.log" 2>&1 || fail "wineboot -i failed: $(cat "$scratch/wineboot.log")"
}

stop_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
}

# The Windows path Wine gives a file of this machine: its root is drive Z:.
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

# The folder of Qt's own DLLs and plugins the build folder $1 was made against.
qt_prefix_of() {
    local qt_dir
    qt_dir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$1/CMakeCache.txt")
    [ -n "$qt_dir" ] || fail "$1 is no configured build folder of Zelmo"
    realpath "$qt_dir/../../.."
}

# Runs the setup program $1 without a page, as an administrator deploys it: setup.exe /S, and any
# further options. Its output is in $scratch/setup.log.
setup_silently() {
    local setup=$1
    shift
    wine "$setup" /S "$@" >"$scratch/setup.log" 2>&1
}

# The prefix's installed programs, one "product code|||name" a line. Wine 10 prints them on
# standard error, Wine 8 on standard output.
installed_programs() {
    wine uninstaller --list 2>&1 | tr -d '\r' | { grep -F '|||' || true; }
}

# The folder zelmo.exe starts in; empty for a fresh one in each run.
zelmo_folder=
# What starts zelmo.exe under Wine before its path: nothing, or a command such as start /wait /max.
zelmo_launcher=()

# As the harness starts zelmo, through Wine: the process is zelmo.exe itself, and its exit
# status is the program's. The harness's $zelmo is the program's path here or its Windows path.
start_zelmo() {
    : "${zelmo:?the program, from the harness}"
    runs=$((runs + 1))
    run_dir=$scratch/run$runs
    mkdir -p "$run_dir/cwd" "$run_dir/home"
    run_zelmo "${zelmo_folder:-$run_dir/cwd}" env -i PATH="$PATH" DISPLAY="$DISPLAY" LANG=C.UTF-8 \
        HOME="$run_dir/home" WINEPREFIX="$WINEPREFIX" WINEDEBUG="$WINEDEBUG" \
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES" wine "${zelmo_launcher[@]}" "$zelmo"
}

# As the harness activates a window, and then until Wine has the keyboard there: the window
# manager marks the window active as soon as it asks Wine to take the focus, and keys sent before
# Wine has given the X focus to the window go nowhere.
focus() {
    xdotool windowactivate --sync "$1"
    wait_until "Wine to give the window $1 the keyboard" keyboard_focus_on "$1"
}

keyboard_focus_on() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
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
