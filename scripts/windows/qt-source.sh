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
# shellcheck source-path=SCRIPTDIR source=qt-source-apt.sh
source "$(dirname "$0")/qt-source-apt.sh"
qt_source_apt "$work" qt-source.sh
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
