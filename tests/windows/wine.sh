# shellcheck shell=bash
# Sourced by the Windows tests: a Wine prefix of the test's own, made fresh for each run, in the
# folder $scratch that the sourcing test removes. Wine's own dialogs (Mono, Gecko, crash reports)
# stay away, and its debugging output too.

: "${scratch:?the scratch folder of the sourcing test}"

for tool in wine wineboot wineserver; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh windows installs it)" >&2
        exit 77
    fi
done

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix and keeps its server running until stop_wine, so that each program starts
# without a new server's start-up.
start_wine() {
    export WINEPREFIX=$scratch/wineprefix
    mkdir -p "$WINEPREFIX"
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
