#!/usr/bin/env bash
# The setup program as a Windows user meets it, under Wine: started as by a double-click, it shows
# its pages (welcome, licence, folder, progress, finish) and finishes; it puts every file of the
# zip's program folder and its uninstaller under Program Files\Zelmo, a Start-menu shortcut that
# starts zelmo.exe there, and one entry in the installed programs that names the folder and the
# size; zelmo.exe, with its icon, version and manifest, starts from there; the same version built
# again and a newer version each replace it, still one entry; an older version refuses; the
# silent uninstall takes all of it away again.
# usage: tests/windows/installer.sh <Windows build folder>
set -euo pipefail

windows_build=$(realpath "${1:?the Windows build folder (build-windows)}")
# The harness is given the program as built; the test starts it where the setup program puts it.
# shellcheck source-path=SCRIPTDIR source=../e2e/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh" "$windows_build/zelmo.exe"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
for tool in unzip wrestool makensis strings md5sum; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh windows installs it)"
done

setup=$(find "$windows_build" -maxdepth 1 -name 'zelmo-*-windows-x86_64-setup.exe' | sed -n 1p)
[ -f "$setup" ] || fail "no setup program in $windows_build (make windows builds it)"
zip=${setup%-setup.exe}.zip
[ -f "$zip" ] || fail "no zip beside $setup"
version=${setup##*/zelmo-}
version=${version%-windows-x86_64-setup.exe}

start_display
start_wine

install_dir=$WINEPREFIX/drive_c/Program\ Files/Zelmo
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmo'
# Windows puts a machine-wide install's shortcut into the common Start menu.
start_menu_shortcut() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Zelmo.lnk' | sed -n 1p
}
# A value of Zelmo's entry in the installed programs, as reg shows it (a number in hexadecimal).
entry_value() {
    wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# The files of the zip's program folder with the uninstaller, and of the installed folder, one
# relative path a line.
expected_files() {
    {
        unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||'
        echo uninstall.exe
    } | sort
}
installed_files() {
    (cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)
}

# Checks that what is installed is what a Windows user expects of version $1: the zip's files,
# the shortcut starting zelmo.exe in its folder, one entry in the installed programs with the
# version, the folder and the size.
check_installed() {
    local expected_version=$1
    [ -d "$install_dir" ] || fail "nothing installed in Program Files\\Zelmo"
    diff <(expected_files) <(installed_files) >"$scratch/files.diff" ||
        fail "the installed files are not the zip's (expected <, installed >): $(cat "$scratch/files.diff")"
    local file
    while read -r file; do
        cmp -s <(unzip -p "$zip" "*/$file") "$install_dir/$file" || fail "the installed $file differs from the zip's"
    done < <(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||')

    shortcut=$(start_menu_shortcut)
    [ -n "$shortcut" ] || fail "no Start-menu shortcut: $(find "$WINEPREFIX/drive_c" -name '*.lnk')"
    # A shortcut holds its paths in ANSI and in UTF-16.
    {
        strings -a "$shortcut"
        strings -a -el "$shortcut"
    } >"$scratch/shortcut.txt"
    grep -qxF 'C:\Program Files\Zelmo\zelmo.exe' "$scratch/shortcut.txt" ||
        fail "the Start-menu shortcut does not lead to C:\\Program Files\\Zelmo\\zelmo.exe"
    grep -qxF 'C:\Program Files\Zelmo' "$scratch/shortcut.txt" ||
        fail "the Start-menu shortcut does not start zelmo.exe in C:\\Program Files\\Zelmo"

    installed_programs >"$scratch/programs.txt"
    [ "$(grep -c '|||Zelmo$' "$scratch/programs.txt")" = 1 ] ||
        fail "Zelmo is not once among the installed programs: $(cat "$scratch/programs.txt")"
    [ "$(entry_value DisplayVersion)" = "$expected_version" ] ||
        fail "the installed programs' entry gives version $(entry_value DisplayVersion), not $expected_version"
    [ "$(entry_value InstallLocation)" = 'C:\Program Files\Zelmo' ] ||
        fail "the installed programs' entry gives the folder \"$(entry_value InstallLocation)\""
    # The size is the installed files', in kilobytes.
    local size kilobytes
    size=$(entry_value EstimatedSize)
    kilobytes=$(cd "$install_dir" && find . -type f -printf '%s\n' | awk '{ sum += $1 } END { print int(sum / 1024) }')
    if [[ "$size" != 0x* ]] || [ $((size)) -lt $((kilobytes - 4)) ] || [ $((size)) -gt $((kilobytes + 4)) ]; then
        fail "the installed programs' entry gives the size \"$size\" kB; the files take $kilobytes kB"
    fi
}

# The setup program of version $1 at $2, built as make windows built this one.
build_setup() {
    local package=$windows_build/package
    local stage
    stage=$(find "$package" -mindepth 1 -maxdepth 1 -type d -name 'zelmo-*-windows-x86_64' | sed -n 1p)
    (cd "$package" && makensis -V1 -DVERSION="$1" -DFILES=files.nsh -DICON=zelmo.ico \
        -DLICENSE="$stage/LICENSE.txt" -DOUTFILE="$2" zelmo.nsi) >"$scratch/makensis.log" 2>&1 ||
        fail "cannot build version $1's setup program: $(cat "$scratch/makensis.log")"
}

# Started as by a double-click, the setup program shows a page, then another after each Enter
# (Next, I Agree, Install, Next, Finish), and ends with status 0. A page is shown when the
# window's picture has changed from the last page's, holds still and has more than a few colours.
setup_window=
last_page=
pages=0
window_picture() {
    import -silent -window "$setup_window" "$scratch/picture.png" 2>/dev/null &&
        [ "$(convert "$scratch/picture.png" -format %k info:)" -gt 16 ] &&
        convert "$scratch/picture.png" rgb:- | md5sum | cut -d' ' -f1
}
new_page_shown() {
    local first second
    first=$(window_picture) && second=$(window_picture) || return 1
    [ "$first" != "$last_page" ] && [ "$first" = "$second" ] || return 1
    last_page=$first
    pages=$((pages + 1))
    cp "$scratch/picture.png" "$scratch/page$pages.png"
}
entry_written() {
    [ -n "$(entry_value EstimatedSize)" ]
}
entry_removed() {
    ! wine reg query "$uninstall_key" >/dev/null 2>&1
}
setup_ended() {
    ! kill -0 "$setup_pid" 2>/dev/null
}

wine "$setup" >"$scratch/setup.log" 2>&1 &
setup_pid=$!
wait_until "the setup program's window" window_shown "Zelmo Setup"
setup_window=$(visible_window "Zelmo Setup")
focus "$setup_window"
for page in welcome licence folder; do
    wait_until "the setup program's $page page" new_page_shown
    press Return
done
# The progress page changes while it installs; the entry is written last.
wait_until "the installed programs' entry" entry_written
wait_until "the setup program's completed page" new_page_shown
press Return
wait_until "the setup program's finish page" new_page_shown
press Return
wait_until "the setup program to end" setup_ended
setup_status=0
wait "$setup_pid" || setup_status=$?
[ "$setup_status" = 0 ] || fail "the setup program ended with status $setup_status: $(cat "$scratch/setup.log")"
check_installed "$version"

# Explorer and the installed programs show the icon and the version the executable carries.
wrestool -l "$install_dir/zelmo.exe" >"$scratch/resources.txt"
grep -q 'type=group_icon' "$scratch/resources.txt" || fail "zelmo.exe carries no icon"
strings -a -el "$install_dir/zelmo.exe" >"$scratch/exe-strings.txt"
grep -qx "$version" "$scratch/exe-strings.txt" ||
    fail "zelmo.exe's version information does not give $version"
# Its manifest: it runs as the user who starts it, is written for Windows 10 and 11, is scaled
# per monitor as Qt sets it, and takes long paths.
wrestool -x --raw --type=24 --name=1 "$install_dir/zelmo.exe" >"$scratch/manifest.xml" 2>/dev/null || true
for entry in 'requestedExecutionLevel level="asInvoker"' \
    'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' '>PerMonitorV2</dpiAwareness>' \
    '>true</longPathAware>'; do
    grep -qF "$entry" "$scratch/manifest.xml" || fail "zelmo.exe's manifest lacks $entry: $(cat "$scratch/manifest.xml")"
done

# The licences of what is shipped, whole, and where the source of its Qt is: beside the setup
# program, Debian's source package of the very Qt version.
licence=$install_dir/LICENSE.txt
source_tar=${setup%-setup.exe}-source.tar
for text in 'GNU LESSER GENERAL PUBLIC LICENSE' 'GCC RUNTIME LIBRARY EXCEPTION' \
    'No Weakening of GCC Copyleft' "${source_tar##*/}"; do
    grep -qF "$text" "$licence" || fail "LICENSE.txt lacks \"$text\""
done
[ -f "$source_tar" ] || fail "no source of the shipped Qt beside $setup"
qt_debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
tar -tf "$source_tar" >"$scratch/source-files.txt"
for member in "qt6-base/qt6-base_$qt_debian_version.dsc" build/build-qt.sh build/qt-options.txt; do
    grep -q "/$member\$" "$scratch/source-files.txt" || fail "${source_tar##*/} lacks $member"
done

# Started as the shortcut starts it: from the install folder, which is also its working folder.
zelmo='C:\Program Files\Zelmo\zelmo.exe'
zelmo_folder=$install_dir
start_zelmo
wait_until "the installed zelmo's window to show its icon" window_has_icon "$main_window"
# Nothing keyed in, so closing asks nothing and ends zelmo with status 0.
press alt+F4
expect_exit 0

# The same version built again replaces it, as does a newer version: one entry each time.
build_setup "$version" "$scratch/rebuilt-setup.exe"
setup_silently "$scratch/rebuilt-setup.exe" || fail "the rebuilt setup failed: $(cat "$scratch/setup.log")"
check_installed "$version"
next_version=${version%.*}.$((${version##*.} + 1))
build_setup "$next_version" "$scratch/next-setup.exe"
setup_silently "$scratch/next-setup.exe" || fail "the newer setup failed: $(cat "$scratch/setup.log")"
check_installed "$next_version"

# An older version does not replace a newer one, and says so with a failing status.
! setup_silently "$setup" || fail "version $version's setup replaced the newer $next_version"
check_installed "$next_version"

# The silent uninstall, as the entry gives it, takes away all of it. The uninstaller goes on from a
# copy of itself, so the test waits for the entry and the files to go.
quiet_uninstall=$(entry_value QuietUninstallString)
[ "$quiet_uninstall" = '"C:\Program Files\Zelmo\uninstall.exe" /S' ] ||
    fail "the entry's silent uninstall is \"$quiet_uninstall\""
wine 'C:\Program Files\Zelmo\uninstall.exe' /S >"$scratch/uninstall.log" 2>&1 ||
    fail "the silent uninstall failed: $(cat "$scratch/uninstall.log")"
wait_until "the uninstall to remove Program Files\\Zelmo" test ! -e "$install_dir"
wait_until "the uninstall to remove the entry" entry_removed
[ -z "$(start_menu_shortcut)" ] || fail "the uninstall left the Start-menu shortcut"
installed_programs >"$scratch/programs.txt"
! grep -q '|||Zelmo$' "$scratch/programs.txt" || fail "Zelmo is still among the installed programs"
echo "PASS: $test_name"
