#!/usr/bin/env bash
# Checks what Zelmo installs, the way a Linux desktop and apt will see it.
#   check-install.sh tree    cmake --install into a scratch root: the files, the validators,
#                            and that the launcher, icon, metainfo and manual agree with each other
#   check-install.sh package cpack -G DEB into a scratch folder: the package's name, control
#                            fields and contents, then unpacks it and checks the program's libraries
# The options (--build-dir, --scratch, --version, ...) come from tests/install/CMakeLists.txt.
# Exits 77 (skipped) when a tool the check needs is not installed.
set -euo pipefail

mode=${1:?tree or package}
shift
config=
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build_dir=$2 ;;
        --scratch) scratch=$2 ;;
        --config) config=$2 ;;
        --version) version=$2 ;;
        --bindir) bindir=$2 ;;
        --datadir) datadir=$2 ;;
        --mandir) mandir=$2 ;;
        --cmake) cmake=$2 ;;
        --cpack) cpack=$2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done

app_id=example.zelmo.Zelmo
# The hicolor sizes desktops ask for: at a scale of 2 a 32-pixel panel icon wants 64 pixels.
icon_sizes=(16 22 24 32 48 64 128 256)
prefix=/usr
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh test installs it)" >&2
            exit 77
        fi
    done
}

# The files, relative to the root, that an install must hold: no more, no fewer.
expected_files() {
    local p=${prefix#/} size
    {
        printf '%s\n' \
            "$p/$bindir/zelmo" \
            "$p/$datadir/applications/$app_id.desktop" \
            "$p/$datadir/metainfo/$app_id.metainfo.xml" \
            "$p/$datadir/icons/hicolor/scalable/apps/$app_id.svg" \
            "$p/$mandir/man1/zelmo.1.gz"
        for size in "${icon_sizes[@]}"; do
            echo "$p/$datadir/icons/hicolor/${size}x$size/apps/$app_id.png"
        done
    } | sort
}

# Compares the sorted file list on stdin with the expected one. Feed it with < <(...), not a
# pipe: a pipe would run it in a subshell and lose the failure count.
check_file_list() {
    local what=$1 listed
    listed=$(cat)
    if [ "$listed" != "$(expected_files)" ]; then
        fail "$what does not hold exactly the expected files:"
        diff <(expected_files) <(printf '%s\n' "$listed") | sed 's/^/    /' >&2 || true
    fi
}

# Whether a Depends line names a package, with or without a version.
has_dependency() {
    grep -Eq "(^|, )$2( |,|$)" <<<"$1"
}

# Value of Key= in the [Desktop Entry] group of a desktop file.
desktop_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$2" | head -n 1
}

check_tree() {
    need desktop-file-validate appstreamcli file groff gzip
    if ! appstreamcli compose --help >/dev/null 2>&1; then
        echo "SKIP: appstreamcli compose is not installed (scripts/install-deps.sh test installs it)" >&2
        exit 77
    fi
    local root=$scratch/root
    rm -rf "$scratch"
    mkdir -p "$root"
    local config_args=()
    [ -n "$config" ] && config_args=(--config "$config")
    DESTDIR=$root "$cmake" --install "$build_dir" --prefix "$prefix" "${config_args[@]}" >"$scratch/install.log" ||
        { cat "$scratch/install.log" >&2; fail "cmake --install failed"; return; }

    check_file_list "the installed tree" < <(cd "$root" && find . -type f -printf '%P\n' | sort)

    local usr=$root$prefix
    local desktop=$usr/$datadir/applications/$app_id.desktop
    local metainfo=$usr/$datadir/metainfo/$app_id.metainfo.xml
    local svg=$usr/$datadir/icons/hicolor/scalable/apps/$app_id.svg
    local man=$usr/$mandir/man1/zelmo.1.gz
    [ -x "$usr/$bindir/zelmo" ] || fail "$bindir/zelmo is not executable"

    # Validators: hints and infos are fine, warnings and errors are not.
    local out
    if [ -f "$desktop" ]; then
        if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -Eq ': (warning|error):' <<<"$out"; then
            fail "desktop-file-validate: $out"
        fi
        [ -n "$out" ] && echo "desktop-file-validate: $out"
    fi
    if [ -f "$metainfo" ]; then
        out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
        echo "appstreamcli validate: $out"
        # validate-tree also looks for the launcher the metainfo names.
        out=$(appstreamcli validate-tree --no-net "$usr" 2>&1) || fail "appstreamcli validate-tree: $out"
    fi

    # The launcher's command, icon and id must match what is installed next to it.
    if [ -f "$desktop" ]; then
        local exec_cmd icon
        exec_cmd=$(desktop_key Exec "$desktop")
        exec_cmd=${exec_cmd%% *}
        [ "$exec_cmd" = zelmo ] || fail "desktop entry runs '$exec_cmd', not zelmo"
        [ -x "$usr/$bindir/$exec_cmd" ] || fail "desktop entry command $exec_cmd is not in $prefix/$bindir"
        icon=$(desktop_key Icon "$desktop")
        [ "$icon" = "$app_id" ] || fail "desktop entry icon is '$icon', not $app_id (the window asks the theme for that)"
        [ "$(desktop_key Terminal "$desktop")" = false ] || fail "desktop entry would open a terminal"
    fi
    if [ -f "$metainfo" ]; then
        grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
            fail "metainfo does not launch $app_id.desktop"
        # The newest release comes first and must be this version.
        local release
        release=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="//; s/"$//')
        [ "$release" = "$version" ] || fail "metainfo's newest release is '$release', the project is $version"
    fi

    # Icons: each size is a picture of that size, and the scalable one is an SVG that the
    # software centre's metadata tools can read.
    local size png
    for size in "${icon_sizes[@]}"; do
        png=$usr/$datadir/icons/hicolor/${size}x$size/apps/$app_id.png
        if [ -f "$png" ]; then
            file -b "$png" | grep -q "^PNG image data, $size x $size," ||
                fail "${size}x$size icon is $(file -b "$png")"
        fi
    done
    if [ -f "$svg" ]; then
        file -b "$svg" | grep -q '^SVG' || fail "scalable icon is $(file -b "$svg")"
    fi
    # compose reads the tree as a distribution's catalogue builder does, icons included.
    if ! out=$(appstreamcli compose --origin=zelmo --result-root="$scratch/compose" "$root" 2>&1); then
        fail "appstreamcli compose: $out"
    fi

    # The manual renders without warnings, names this version and has the sections users look for.
    if [ -f "$man" ]; then
        local page warnings
        page=$(gzip -dc "$man" | groff -t -man -Tutf8 -ww 2>"$scratch/groff.err" | sed 's/.\x08//g') ||
            fail "groff could not render the manual"
        warnings=$(cat "$scratch/groff.err")
        [ -z "$warnings" ] || fail "the manual renders with warnings: $warnings"
        local section
        for section in NAME SYNOPSIS DESCRIPTION KEYS 'HISTORY FILE FORMAT' FILES 'EXIT STATUS'; do
            grep -q "^$section\$" <<<"$page" || fail "the manual has no $section section"
        done
        grep -q "Zelmo $version" <<<"$page" || fail "the manual's header does not name version $version"
        local key
        for key in Tab Shift+Tab Alt+S Alt+Q Alt+R CR Windows-1252; do
            grep -qF -- "$key" <<<"$page" || fail "the manual does not mention $key"
        done
    fi
}

check_package() {
    need dpkg dpkg-deb dpkg-shlibdeps ldd readelf file
    local arch deb
    arch=$(dpkg --print-architecture)
    rm -rf "$scratch"
    mkdir -p "$scratch"
    local config_args=()
    [ -n "$config" ] && config_args=(-C "$config")
    (cd "$scratch" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch" "${config_args[@]}") \
        >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; return; }

    deb=$scratch/zelmo_${version}_${arch}.deb
    if [ ! -f "$deb" ]; then
        fail "no $(basename "$deb"); cpack made: $(cd "$scratch" && ls -- *.deb 2>/dev/null)"
        return
    fi

    local field
    field=$(dpkg-deb -f "$deb" Package)
    [ "$field" = zelmo ] || fail "package name is '$field'"
    field=$(dpkg-deb -f "$deb" Version)
    [ "$field" = "$version" ] || fail "package version is '$field', the project is $version"
    field=$(dpkg-deb -f "$deb" Architecture)
    [ "$field" = "$arch" ] || fail "package architecture is '$field', not $arch"
    for field in Maintainer Section Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "package has no $field"
    done
    # A summary line, then a longer text that does not just say it again.
    local summary details
    summary=$(dpkg-deb -f "$deb" Description | sed -n 1p)
    details=$(dpkg-deb -f "$deb" Description | sed -n '2{s/^ *//;p}')
    [ -n "$details" ] || fail "package description has no text below the summary"
    [ "$details" != "$summary" ] || fail "package description repeats its summary: $summary"

    # apt installs only what Depends names: at least Qt 6 Widgets and the C runtime, and the
    # package of every Qt 6 library the program links.
    local depends pkg
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for pkg in libqt6widgets6 libqt6core6 libc6; do
        has_dependency "$depends" "$pkg" || fail "Depends does not name $pkg"
    done

    # Members are listed as ./usr/...; the directories themselves are not compared.
    check_file_list "the package" < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
    dpkg-deb -c "$deb" | awk -v f="./${prefix#/}/$bindir/zelmo" '$6 == f {print $1, $2}' |
        grep -q '^-rwxr-xr-x root/root$' || fail "zelmo in the package is not an executable owned by root"

    # Unpacked, the program finds every library it needs on this system.
    local root=$scratch/root exe
    dpkg-deb -x "$deb" "$root"
    exe=$root$prefix/$bindir/zelmo
    if [ -x "$exe" ]; then
        local missing
        missing=$(ldd "$exe" | grep 'not found' || true)
        [ -z "$missing" ] || fail "the unpacked program misses libraries: $missing"
        # Only the libraries the program itself names; ldd also lists what those pull in.
        local name lib
        for name in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(libQt6[^]]*\)\]/\1/p'); do
            lib=$(ldd "$exe" | awk -v n="$name" '$1 == n {print $3}')
            pkg=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | head -n 1 | cut -d: -f1)
            if [ -z "$pkg" ]; then
                fail "no Debian package holds $name, which the program links"
            elif ! has_dependency "$depends" "$pkg"; then
                fail "the program links $name from $pkg, which Depends does not name"
            fi
        done
        file -b "$exe" | grep -q 'ELF' || fail "the unpacked program is $(file -b "$exe")"
    else
        fail "the unpacked package has no executable $prefix/$bindir/zelmo"
    fi
}

case $mode in
    tree) check_tree ;;
    package) check_package ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all $mode checks passed"
