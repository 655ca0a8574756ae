#!/usr/bin/env bash
# The widget test suites whose code differs on Windows, cross-built, under Wine on the offscreen
# platform: the writer and its failures, the paths the user is shown, the closing question and
# the signals. Qt for Windows takes the platform from its command line only, not from
# QT_QPA_PLATFORM. Usage: bash widget_tests.sh <build-windows folder> [suite...]
set -euo pipefail

build=$(realpath "${1:?the build-windows folder}")
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(tst_textfile tst_savefailures tst_saving tst_savekill tst_closing)

# shellcheck source-path=SCRIPTDIR source=../e2e/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/checks.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-wine-tests.XXXXXX")
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
trap 'stop_wine; rm -rf "$scratch"' EXIT

# The DLLs the suites load: Qt's, and the compiler's runtime.
qt_prefix=$(qt_prefix_of "$build")
runtime_dlls() {
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")"
    done
}
search_path=$(windows_path "$qt_prefix/bin")
while read -r folder; do
    search_path+=";$(windows_path "$folder")"
done < <(runtime_dlls | sort -u)
export WINEPATH=$search_path QT_PLUGIN_PATH=$qt_prefix/plugins

start_wine
failed=()
for suite in "${suites[@]}"; do
    program=$build/$suite.exe
    [ -e "$program" ] || fail "$program is not built"
    # Each suite in a working folder of its own, as ctest gives it.
    mkdir -p "$scratch/$suite"
    if (cd "$scratch/$suite" && wine "$program" -platform offscreen -o "$scratch/$suite.txt,txt") >/dev/null 2>&1; then
        echo "PASS: $suite"
    else
        echo "FAIL: $suite" >&2
        grep -E '^(FAIL|XPASS)!|^   Loc:|^   Actual|^   Expected' "$scratch/$suite.txt" >&2 || cat "$scratch/$suite.txt" >&2
        failed+=("$suite")
    fi
    sed -n 's/^Totals: /    /p' "$scratch/$suite.txt"
done
[ ${#failed[@]} -eq 0 ] || fail "under Wine: ${failed[*]}"
