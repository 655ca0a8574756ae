#!/usr/bin/env bash
# Cross-builds Zelmo for 64-bit Windows against the cached Windows Qt and packs the zip and the
# installer into the build folder.
# usage: scripts/windows/build.sh [build folder]    (build-windows when none is given)
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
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
cmake --build "$build" -j "$jobs" --target zelmo
"$repository/scripts/windows/package.sh" "$build" "$qt_prefix"
