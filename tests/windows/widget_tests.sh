#!/usr/bin/env bash
# The widget test suites whose code differs on Windows, cross-built, under Wine on the offscreen
# platform: the writer and its failures, the paths the user is shown, the closing question and
# the signals, the recovery journal. Usage: bash widget_tests.sh <build-windows folder> [suite...]
set -euo pipefail

build=$(realpath "${1:?the build-windows folder}")
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(tst_textfile tst_windowssave tst_savefailures tst_saving tst_savekill tst_closing tst_journal)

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
export WINEPATH=$search_path

start_wine
# Wine does not hand QT_* variables of this machine to Windows programs; the prefix's user
# environment does. Under Wine a thread that used a regular expression faults at its end while
# freeing the expression's JIT stack (in pcre2_jit_stack_free), and Wine's debugger then holds
# the suite: the expressions are interpreted instead. The recovery journal is off, as in the
# suites' runs on Linux: a window a suite drops would leave its journal to the next one.
for setting in QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 ZELMO_JOURNAL=off; do
    wine reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1 ||
        fail "cannot set ${setting%%=*} in the Wine prefix"
done
failed=()
for suite in "${suites[@]}"; do
    program=$build/$suite.exe
    results=$scratch/$suite.txt
    [ -e "$program" ] || fail "$program is not built"
    # Each suite in a working folder of its own, as ctest gives it.
    mkdir -p "$scratch/$suite"
    status=0
    (cd "$scratch/$suite" && wine "$program" -o "$results,txt") >"$scratch/$suite.log" 2>&1 ||
        status=$?
    if [ ! -s "$results" ]; then
        echo "FAIL: $suite ended with status $status and no results" >&2
        sed 's/^/    /' "$scratch/$suite.log" >&2
        failed+=("$suite")
    elif [ "$status" -eq 0 ] && grep -q '^Totals: .*, 0 failed,' "$results"; then
        echo "PASS: $suite"
    else
        echo "FAIL: $suite" >&2
        grep -E '^(FAIL|XPASS)!|^   (Loc|Actual|Expected)' "$results" >&2 || cat "$scratch/$suite.log" >&2
        failed+=("$suite")
    fi
    sed -n 's/^Totals: /    /p' "$results"
done
[ ${#failed[@]} -eq 0 ] || fail "under Wine: ${failed[*]}"
