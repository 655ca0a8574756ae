#!/usr/bin/env bash
# Builds the Debian package from debian/ as Debian builds packages (dpkg-buildpackage, dh with
# CMake), in a copy of the source tree in a folder of its own: dpkg-buildpackage builds inside
# the tree it is given, and the working tree is to get no build output. The same commit gives
# the same bytes in any folder (times from the last commit, no build paths).
#   scripts/build-deb.sh <build folder>
# Writes <build folder>/zelmo_<version>_<architecture>.deb and prints its path last.
set -euo pipefail

build=${1:?build folder}
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

for tool in dpkg-buildpackage dpkg-parsechangelog dh dh_auto_configure cmake; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "build-deb.sh: $tool is missing (scripts/install-deps.sh package installs it)" >&2; exit 77; }
done

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
architecture=$(dpkg --print-architecture)
# The package's time is the last commit's, so that a rebuild gives the same bytes; a source tree
# outside git takes the changelog's date (as dpkg-buildpackage would). A time the caller sets
# wins, as in Debian's own builds.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null ||
        dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# The tree as it is, uncommitted changes included, without build output: in git the files git
# knows or would add; elsewhere everything but the build folders.
tree=$build/zelmo-${version%-*}
rm -rf "$tree"
mkdir -p "$tree"
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ -e "$source/$file" ] && printf '%s\0' "$file"
        done | tar -C "$source" --null --files-from=- -cf - | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
fi

# Every file of the copy dated by the commit: cmake installs the data files with their own times,
# and a checkout's times differ from one clone to the next. dpkg-deb dates what the build makes
# newer back to it.
find "$tree" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

# The widget tests ran with make test: the package build skips them. One compressor thread
# (dh_builddeb's default) keeps the bytes independent of the machine's processors.
echo "Building zelmo"
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b) >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; exit 1; }
grep -i 'warning' "$build/build.log" >&2 || true

deb=$build/zelmo_${version}_${architecture}.deb
[ -f "$deb" ] || { echo "build-deb.sh: dpkg-buildpackage wrote no $deb" >&2; exit 1; }
echo "$deb"
