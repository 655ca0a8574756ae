#!/usr/bin/env bash
# Runs the Windows tests under Wine through CTest, side by side: each executable script in
# tests/windows/ is one test and is given the Windows build folder.
# usage: scripts/windows/test.sh [Windows build folder]
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build-windows}" && pwd)
jobs=${JOBS:-$(nproc)}
tests=$build/wine-tests
mkdir -p "$tests"

{
    echo "# Written by scripts/windows/test.sh."
    for script in "$repository"/tests/windows/*; do
        if [ -f "$script" ] && [ -x "$script" ]; then
            name=windows_$(basename "${script%.*}")
            printf 'add_test(%s "%s" "%s")\n' "$name" "$script" "$build"
            printf 'set_tests_properties(%s PROPERTIES TIMEOUT 1800)\n' "$name"
        fi
    done
} >"$tests/CTestTestfile.cmake"

cd "$tests"
ctest --output-on-failure -j "$jobs"
