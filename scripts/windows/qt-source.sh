#!/usr/bin/env bash
# Keeps the source package of the Debian qt6-base that the Windows Qt is built from (its .dsc and
# tarballs, as Debian publishes them) in the cache beside that Qt, fetching it once, and prints its
# folder. The Windows packages ship Qt under the LGPL, which asks for its source beside them.
# ZELMO_QT_CACHE chooses the cache folder, as for scripts/windows/build-qt.sh.
set -euo pipefail

debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$debian_version" ]; then
    echo "qt-source.sh: qt6-base-dev is not installed (run scripts/install-deps.sh windows)." >&2
    exit 1
fi
cache=${ZELMO_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelmo}
source_dir=$cache/qt6-base-${debian_version//[:~]/_}-source
if [ -d "$source_dir" ]; then
    echo "$source_dir"
    exit 0
fi
mkdir -p "$cache"
exec {lock}>"$source_dir.lock"
flock "$lock"
if [ -d "$source_dir" ]; then
    echo "$source_dir"
    exit 0
fi

work=$(mktemp -d "$source_dir.XXXXXX")
trap 'rm -rf "$work"' EXIT
# From the mirror and suite the machine's own Qt came from, with a source list, package lists
# and cache of this script's own: the machine's apt set-up stays as it is.
origin=$(apt-cache policy qt6-base-dev | awk '/^ \*\*\*/ { getline; print $2, $3; exit }')
mirror=${origin% *}
suite_component=${origin#* }
suite=${suite_component%%/*}
component=${suite_component#*/}
component=${component%% *}
if [ -z "$mirror" ] || [ "$mirror" = "$origin" ]; then
    echo "qt-source.sh: cannot tell which apt mirror qt6-base-dev came from." >&2
    exit 1
fi
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"
echo "deb-src $mirror $suite $component" >"$work/apt/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
)
# As root apt downloads as its own user, who cannot write into a private home's cache.
[ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)
if ! {
    apt-get "${apt_options[@]}" -q update &&
        (cd "$work/source" && apt-get "${apt_options[@]}" -q --download-only source "qt6-base=$debian_version")
} >"$work/apt.log" 2>&1; then
    echo "qt-source.sh: cannot fetch the qt6-base $debian_version source:" >&2
    tail -n 20 "$work/apt.log" >&2
    exit 1
fi
mv -T "$work/source" "$source_dir"
echo "$source_dir"
