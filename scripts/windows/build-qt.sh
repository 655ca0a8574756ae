#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (Core, Gui, Widgets and Test, shared, Release) from Debian's own
# qt6-base source, the same version as the build machine's Qt, with the mingw-w64 toolchain.
# The result is kept in a cache outside the work tree, one folder per Qt version and set of build
# options, and is built again only when either changes.
#   scripts/windows/build-qt.sh           builds Qt when the cache lacks it, then prints its prefix
#   scripts/windows/build-qt.sh --prefix  prints the prefix only, building nothing
#   scripts/windows/build-qt.sh --options prints the options Qt's CMake is given, one a line
# ZELMO_QT_CACHE chooses the cache folder; JOBS the parallel jobs of the build.
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$repository/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}

# The host tools (moc, uic, rcc) come from the build machine's Qt, so the Windows Qt must be the
# very same Debian version.
debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$debian_version" ]; then
    echo "build-qt.sh: qt6-base-dev is not installed (run scripts/install-deps.sh windows)." >&2
    exit 1
fi
qt_version=${debian_version%%+*}
qt_version=${qt_version#*:}

# Debian keeps the host Qt's CMake packages in the multiarch library folder.
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    # Debian removes the bundled wintab headers.
    -DFEATURE_tabletevent=OFF
)

# The key holds everything that changes what is built: Qt's Debian version, the options, the
# toolchain file and the compiler.
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo none)
options_hash=$({
    printf '%s\n' "$debian_version" "$compiler_version" "${qt_options[@]}"
    cat "$toolchain"
} | sha256sum | cut -c1-12)

cache=${ZELMO_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelmo}
prefix=$cache/qt-$qt_version-mingw64-$options_hash

if [ "${1:-}" = --options ]; then
    printf '%s\n' "${qt_options[@]}"
    exit 0
fi
if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi
if [ -d "$prefix" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# Two builds of the same Qt at once: the second waits for the first and then takes its result.
exec {lock}>"$cache/.qt-$qt_version-mingw64-$options_hash.lock"
flock "$lock"
if [ -d "$prefix" ]; then
    echo "$prefix"
    exit 0
fi

# A build killed earlier leaves its folder behind; none can be running while the lock is held.
rm -rf "$cache/.build-qt-$qt_version-mingw64-$options_hash".*
work=$(mktemp -d "$cache/.build-qt-$qt_version-mingw64-$options_hash.XXXXXX")
log=$work/build.log
show_log_on_failure() {
    local status=$?
    if [ "$status" -ne 0 ] && [ -f "$log" ]; then
        echo "build-qt.sh: the Qt build failed; the end of its log:" >&2
        tail -n 40 "$log" >&2
    fi
    rm -rf "$work"
}
trap show_log_on_failure EXIT
# Stopped by a signal, it still takes its folder away (a kill -9 leaves it to the next run).
trap 'exit 143' TERM INT HUP
echo "Building Qt $qt_version for Windows into $prefix (log: $log)" >&2

# shellcheck source-path=SCRIPTDIR source=qt-source-apt.sh
source "$(dirname "$0")/qt-source-apt.sh"
qt_source_apt "$work" build-qt.sh
apt-get "${apt_options[@]}" -q update >>"$log" 2>&1
(cd "$work/source" && apt-get "${apt_options[@]}" -q source "qt6-base=$debian_version") >>"$log" 2>&1
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)

# Configured for the final prefix, installed into a staging folder, then moved into place in one
# step: a killed build leaves no half cache behind. A subshell, so that a failing step ends it
# and the trap above writes to the terminal, not into the log.
(
    cmake -G Ninja -S "$source_dir" -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${qt_options[@]}"
    cmake --build "$work/build" --parallel "$jobs"
    DESTDIR=$work/staging cmake --install "$work/build"
) >>"$log" 2>&1
mv -T "$work/staging$prefix" "$prefix"
echo "$prefix"
