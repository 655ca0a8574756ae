#!/usr/bin/env bash
# Checks what Zelmo installs, the way a Linux desktop and apt will see it.
#   check-install.sh tree    cmake --install into a scratch root: the files, the validators,
#                            and that the launcher, icon, metainfo and manual agree with each other
#   check-install.sh package scripts/build-deb.sh twice, in two scratch folders: the two packages
#                            are the same bytes and lintian finds nothing; then the package's name,
#                            control fields and contents, and the libraries of the unpacked program
# The options (--build-dir, --scratch, --version, ...) come from tests/install/CMakeLists.txt.
# Fails at once when a tool the check needs is not installed.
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
        --source) source_dir=$2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done

app_id=org.example.Zelmo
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
            echo "FAIL: $tool is not installed (scripts/install-deps.sh test installs it)" >&2
            exit 1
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
            "$p/$mandir/man1/zelmo.1.gz" "${@/#/$p/}"
        for size in "${icon_sizes[@]}"; do
            echo "$p/$datadir/icons/hicolor/${size}x$size/apps/$app_id.png"
        done
    } | sort
}

# Compares the sorted file list on stdin with the expected one, plus the files named after
# the first argument (relative to the prefix). Feed it with < <(...), not a pipe: a pipe would
# run it in a subshell and lose the failure count.
check_file_list() {
    local what=$1 listed
    shift
    listed=$(cat)
    if [ "$listed" != "$(expected_files "$@")" ]; then
        fail "$what does not hold exactly the expected files:"
        diff <(expected_files "$@") <(printf '%s\n' "$listed") | sed 's/^/    /' >&2 || true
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
        echo "FAIL: appstreamcli compose is not installed (scripts/install-deps.sh test installs it)" >&2
        exit 1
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
        # The metainfo is written for AppStream 1.0 (a developer with an id): 0.16 knows no
        # developer tag and takes it for an info, which --strict refuses.
        local strict=(--strict)
        appstreamcli --version | grep -Eq 'version: 0\.' && strict=()
        out=$(appstreamcli validate "${strict[@]}" --no-net "$metainfo" 2>&1) ||
            fail "appstreamcli validate ${strict[*]}: $out"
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
        # Software centres search the metainfo's keywords, menus the launcher's: the same words.
        local desktop_words metainfo_words
        desktop_words=$(desktop_key Keywords "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
        metainfo_words=$(sed -n 's|.*<keyword>\(.*\)</keyword>.*|\1|p' "$metainfo" | sort)
        [ -n "$desktop_words" ] || fail "the desktop entry has no Keywords"
        [ "$desktop_words" = "$metainfo_words" ] ||
            fail "keywords differ: desktop entry ${desktop_words//$'\n'/ }, metainfo ${metainfo_words//$'\n'/ }"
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
        # -P-c: overstrikes, which the sed takes away, not the colour escapes groff 1.23 writes.
        page=$(gzip -dc "$man" | groff -t -man -Tutf8 -ww -P-c 2>"$scratch/groff.err" | sed 's/.\x08//g') ||
            fail "groff could not render the manual"
        warnings=$(cat "$scratch/groff.err")
        [ -z "$warnings" ] || fail "the manual renders with warnings: $warnings"
        local section
        for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS SIGNALS 'HISTORY FILE FORMAT' FILES \
            'EXIT STATUS' 'SEE ALSO'; do
            grep -q "^$section\$" <<<"$page" || fail "the manual has no $section section"
        done
        grep -q "Zelmo $version" <<<"$page" || fail "the manual's header does not name version $version"
        local key
        for key in Tab Shift+Tab Alt+S Alt+Q Alt+R CR Windows-1252 999 SIGTERM SIGHUP SIGINT \
            QtProject.conf lastVisited; do
            grep -qF -- "$key" <<<"$page" || fail "the manual does not mention $key"
        done
        # The texts the program shows, as the program has them.
        local text
        for text in "Only a,b,c,d or e allowed" "Performance history has changed." \
            "Do you want to save the newer data?"; do
            grep -rqF -- "$text" "$source_dir/src" || fail "the program no longer says \"$text\""
            grep -qF -- "$text" <<<"$page" || fail "the manual does not quote \"$text\""
        done
        # Every option the program's own help names.
        local option
        for option in $("$usr/$bindir/zelmo" --help | grep -Eo -- '(^| )--?[a-z]+' | sort -u); do
            grep -qF -- "$option" <<<"$page" || fail "the manual does not tell of $option, which --help names"
        done
    fi
}

check_package() {
    need dpkg dpkg-deb dpkg-buildpackage dpkg-parsechangelog dh lintian ldd readelf file
    local arch
    arch=$(dpkg --print-architecture)
    rm -rf "$scratch"
    mkdir -p "$scratch"

    # Two builds of the same source in two folders, side by side, each with half the processors,
    # both dated by the last commit.
    local jobs=$(( ($(nproc 2>/dev/null || echo 2) + 1) / 2 )) first second
    env -u SOURCE_DATE_EPOCH JOBS=$jobs "$source_dir/scripts/build-deb.sh" "$scratch/first" >"$scratch/first.log" 2>&1 &
    first=$!
    env -u SOURCE_DATE_EPOCH JOBS=$jobs "$source_dir/scripts/build-deb.sh" "$scratch/second" >"$scratch/second.log" 2>&1 &
    second=$!
    wait "$first" || { cat "$scratch/first.log" >&2; fail "the package did not build"; return; }
    wait "$second" || { cat "$scratch/second.log" >&2; fail "the second package did not build"; return; }
    local deb again
    deb=$(tail -n 1 "$scratch/first.log")
    again=$(tail -n 1 "$scratch/second.log")
    [ "$(basename "$deb")" = "$(basename "$again")" ] || fail "the two builds named their packages $deb and $again"
    if ! cmp -s "$deb" "$again"; then
        fail "two builds of the same source differ: $(cmp "$deb" "$again" 2>&1)"
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") | sed 's/^/    /' >&2 || true
    fi
    # The package build tells its steps and has no warnings to tell.
    grep -q 'Building zelmo' "$scratch/first.log" || fail "the package build did not say what it built"
    if grep -Eqi 'warning' "$scratch/first.log"; then
        fail "the package build has warnings: $(grep -i warning "$scratch/first.log")"
    fi

    # As a distribution checks a package: errors, warnings and every pedantic tag; overrides only
    # where the package ships them (each with its reason).
    local tags
    tags=$(lintian -EvIL +pedantic --color never "$deb" 2>/dev/null | grep -v '^N:' || true)
    echo "lintian: ${tags:-nothing to report}"
    if grep -Eq '^[EW]: ' <<<"$tags"; then
        fail "lintian: $(grep -E '^[EW]: ' <<<"$tags")"
    fi

    local field package_version
    field=$(dpkg-deb -f "$deb" Package)
    [ "$field" = zelmo ] || fail "package name is '$field'"
    package_version=$(dpkg-deb -f "$deb" Version)
    [ "${package_version%-*}" = "$version" ] ||
        fail "package version is '$package_version', the project is $version (debian/changelog)"
    [ "$(basename "$deb")" = "zelmo_${package_version}_${arch}.deb" ] || fail "the package is named $(basename "$deb")"
    field=$(dpkg-deb -f "$deb" Architecture)
    [ "$field" = "$arch" ] || fail "package architecture is '$field', not $arch"
    for field in Maintainer Section Description Installed-Size; do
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
    # Debian 13's 64-bit time_t renamed Qt Core's package libqt6core6t64.
    for pkg in libqt6widgets6 'libqt6core6(t64)?' libc6; do
        has_dependency "$depends" "$pkg" || fail "Depends does not name $pkg"
    done
    # Qt's dialogs and menus speak the user's language only with Qt's translations installed.
    has_dependency "$(dpkg-deb -f "$deb" Recommends)" qt6-translations-l10n ||
        fail "Recommends does not name qt6-translations-l10n"

    # Members are listed as ./usr/...; the directories themselves are not compared.
    check_file_list "the package" share/doc/zelmo/copyright share/doc/zelmo/changelog.Debian.gz \
        share/lintian/overrides/zelmo \
        < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
    # Owned by root, the program executable and everything else plain readable, times the commit's.
    local listing epoch
    listing=$(dpkg-deb -c "$deb")
    awk -v f="./${prefix#/}/$bindir/zelmo" '$6 == f {print $1, $2}' <<<"$listing" |
        grep -q '^-rwxr-xr-x root/root$' || fail "zelmo in the package is not an executable owned by root"
    local odd
    odd=$(awk -v f="./${prefix#/}/$bindir/zelmo" \
        '$6 != f && ($2 != "root/root" || $1 !~ /^(drwxr-xr-x|-rw-r--r--)$/)' <<<"$listing")
    [ -z "$odd" ] || fail "members with another owner or mode than root's 0755 or 0644: $odd"
    epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)
    if [ -n "$epoch" ]; then
        odd=$(awk '{print $4, $5}' <<<"$listing" | sort -u | grep -vx "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')" || true)
        [ -z "$odd" ] || fail "members are dated $odd, not by the last commit"
    fi

    # Unpacked, the program finds every library it needs on this system, and is built as Debian
    # builds: hardened, stripped, with no path of the build machine in it.
    local root=$scratch/root exe
    dpkg-deb -x "$deb" "$root"
    gzip -dc "$root/usr/share/doc/zelmo/changelog.Debian.gz" | head -n 1 | grep -q "($package_version)" ||
        fail "changelog.Debian.gz does not begin with version $package_version"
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
        # Read each listing whole: grep -q ending a pipe early would fail it under pipefail.
        local dynamic segments symbols sections kept
        dynamic=$(readelf -d "$exe")
        segments=$(readelf -lW "$exe")
        symbols=$(readelf -sW --dyn-syms "$exe")
        sections=$(readelf -SW "$exe")
        grep -q 'FLAGS_1.*NOW.*PIE' <<<"$dynamic" || fail "the program is not a PIE bound at load (bindnow)"
        grep -q 'GNU_RELRO' <<<"$segments" || fail "the program has no read-only relocations (relro)"
        grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
        grep -q '_chk@' <<<"$symbols" || fail "the program has no fortified functions"
        kept=$(grep -Eo ' \.(comment|note|debug_[a-z]*|symtab) ' <<<"$sections" | tr -d ' ' | xargs || true)
        [ -z "$kept" ] || fail "the program keeps sections a package strips: $kept"
        if grep -qaF -e "$source_dir" -e "$scratch" "$exe"; then
            fail "the program holds a path of the build machine"
        fi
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
