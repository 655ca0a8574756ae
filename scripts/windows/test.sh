#!/usr/bin/env bash
# Runs the Windows build's tests under Wine through CTest, side by side: every test suite through
# the emulator the build gives it (tests/windows/run_under_wine.sh), the zip and the installer
# through their scripts.
# usage: scripts/windows/test.sh [Windows build folder]
set -euo pipefail

build=$(cd "${1:-build-windows}" && pwd)
jobs=${JOBS:-$(nproc)}

cd "$build"
ctest --output-on-failure -j "$jobs"
