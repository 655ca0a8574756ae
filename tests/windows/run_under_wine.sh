#!/usr/bin/env bash
# CMake's emulator for the Windows build's test suites: runs one under Wine, in a fresh Wine
# prefix and a working folder of its own, on the offscreen platform, with Qt's and the
# compiler's DLLs on its path, and shows its results. Fails unless every test of it passed.
# usage: bash run_under_wine.sh <build-windows folder> <suite.exe> [argument...]
set -euo pipefail

build=$(realpath "${1:?the build-windows folder}")
program=$(realpath "${2:?the program to run}")
shift 2

# shellcheck source-path=SCRIPTDIR source=../e2e/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/checks.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmo-wine-run.XXXXXX")
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
trap 'stop_wine; rm -rf "$scratch"' EXIT

# The DLLs the program loads: Qt's, and the compiler's runtime.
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
# the program: the expressions are interpreted instead. The recovery journal is off, as in the
# suites' runs on Linux: a window a suite drops would leave its journal to the next one.
for setting in QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 ZELMO_JOURNAL=off; do
    wine reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f >/dev/null 2>&1 ||
        fail "cannot set ${setting%%=*} in the Wine prefix"
done
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"
# Under Wine a suite's standard output reaches no pipe: its results go to a file.
results=$scratch/results.txt
status=0
wine "$program" "$@" -o "$results,txt" >"$scratch/wine.log" 2>&1 || status=$?
if [ ! -s "$results" ]; then
    cat "$scratch/wine.log" >&2
    fail "$(basename "$program") ended with status $status and no results"
fi
cat "$results"
if [ "$status" -ne 0 ] || ! grep -q '^Totals: .*, 0 failed,' "$results"; then
    fail "$(basename "$program") under Wine, with status $status"
fi
