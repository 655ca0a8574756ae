#!/usr/bin/env bash
# Cross-builds Zelmo for 64-bit Windows against the cached Windows Qt and packs the zip and the
# installer into the build folder.
#   scripts/windows/build.sh [build folder]          the program and its packages (build-windows)
#   scripts/windows/build.sh [build folder] --all    the same, with the test programs
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
targets=(--target zelmo)
[ "${2:-}" != --all ] || targets=()
jobs=${JOBS:-$(nproc)}

qt_prefix=$("$repository/scripts/windows/build-qt.sh")
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

echo "Configuring $build"
cmake --log-level=WARNING -DCMAKE_TARGET_MESSAGES=OFF -S "$repository" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$repository/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DZELMO_QT_PREFIX="$qt_prefix" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
"$repository/scripts/windows/package.sh" "$build" "$qt_prefix"
