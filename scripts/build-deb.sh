#!/usr/bin/env bash
# Builds the Debian package from a clean build folder of its own, the way Debian builds packages:
# the hardening flags of dpkg-buildflags, the program stripped as dh_strip does, and the same
# bytes from the same commit (times from the last commit, no build paths, a fixed file order).
#   scripts/build-deb.sh <build folder>
# Writes <build folder>/zelmo_<version>_<architecture>.deb and prints its path last.
set -euo pipefail

build=${1:?build folder}
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
debian=$source/dist/debian

for tool in cmake dpkg-buildflags dpkg-parsechangelog dpkg-shlibdeps dpkg-deb strip gzip; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "build-deb.sh: $tool is missing (scripts/install-deps.sh package installs it)" >&2; exit 77; }
done

version=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
architecture=$(dpkg --print-architecture)
# The package's time is the last commit's, so that a rebuild gives the same bytes; a source tree
# outside git takes the changelog's date. A time the caller sets wins, as in Debian's own builds.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null ||
        dpkg-parsechangelog -l "$debian/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# Every hardening flag (bindnow and PIE too), with the source and build folders mapped away so
# that no path of this machine is in the binary. dpkg-buildflags maps the folder it runs in.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$source" && dpkg-buildflags --get "$1"); }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$build=."
ldflags=$(flags LDFLAGS)

# Always from scratch: an earlier build would keep what it took from an earlier commit (the
# resources' times come from SOURCE_DATE_EPOCH, which make does not watch).
rm -rf "$build/tree"
echo "Configuring $build"
cmake -S "$source" -B "$build/tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_RULE_MESSAGES=OFF -Wno-dev >"$build/configure.log" ||
    { cat "$build/configure.log" >&2; exit 1; }
echo "Building zelmo"
cmake --build "$build/tree" -j "$jobs" -- --no-print-directory >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; exit 1; }
grep -i 'warning' "$build/build.log" >&2 || true

stage=$build/stage
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build/tree" >"$build/install.log"

# dh_strip's own cut: no symbols, no compiler version (.comment), no .note.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/zelmo"

doc=$stage/usr/share/doc/zelmo
mkdir -p "$doc"
cp "$debian/copyright" "$doc/copyright"
gzip -9 -n -c "$debian/changelog" >"$doc/changelog.Debian.gz"
mkdir -p "$stage/usr/share/lintian/overrides"
cp "$debian/lintian-overrides" "$stage/usr/share/lintian/overrides/zelmo"

# dpkg-shlibdeps reads the libraries the program links and names the packages that hold them;
# it wants a debian/control of its own to stand in.
work=$build/shlibdeps
mkdir -p "$work/debian"
printf 'Source: zelmo\n\nPackage: zelmo\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "$stage/usr/bin/zelmo" 2>"$build/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { cat "$build/shlibdeps.log" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
installed_size=$(du -s -k --apparent-size --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$debian/control" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"

# Modes as Debian wants them whatever the umask and checkout gave, and every time the commit's:
# a checkout's own times differ from one clone to the next.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/zelmo"
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

deb=$build/zelmo_${version}_${architecture}.deb
# One compressor thread: the output must not depend on the machine's processors.
dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
