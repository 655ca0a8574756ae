#!/usr/bin/env bash
# The MSI installer as a Windows user meets it, under Wine: a silent install puts every file of the
# zip's program folder under Program Files\Zelmo, a Start-menu shortcut to zelmo.exe and an entry
# in the installed programs; zelmo.exe starts from there and shows its window; a newer version
# replaces it; a silent uninstall takes all of it away again.
# usage: tests/windows/installer.sh <Windows build folder>

set -euo pipefail

windows_build=$(realpath "${1:?the Windows build folder (build-windows)}")
# The harness is given the program as built; the test starts it where the installer puts it.
# shellcheck source-path=SCRIPTDIR source=../e2e/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh" "$windows_build/zelmo.exe"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
for tool in unzip wrestool wixl strings; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh windows installs it)"
done

msi=$(find "$windows_build" -maxdepth 1 -name 'zelmo-*-windows-x86_64.msi' | sed -n 1p)
zip=${msi%.msi}.zip
[ -f "$msi" ] || fail "no installer in $windows_build (make windows builds it)"
[ -f "$zip" ] || fail "no zip beside $msi"
version=${msi##*/zelmo-}
version=${version%-windows-x86_64.msi}

start_display
start_wine

install_dir=$WINEPREFIX/drive_c/Program\ Files/Zelmo
# Windows puts a machine-wide install's shortcut into the common Start menu; Wine's installer
# puts it into the user's.
start_menu_shortcut() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Zelmo.lnk' | sed -n 1p
}

# The files of the zip's program folder, and of the installed folder, one relative path a line.
zip_files() {
    unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort
}
installed_files() {
    (cd "$install_dir" && find . -type f | sed 's|^\./||' | sort)
}

# Installs an MSI silently and checks that it gave what a Windows user expects of $1: the zip's
# files, the shortcut with the program's icon, one entry in the installed programs.
install_and_check() {
    local package=$1 expected_version=$2
    msiexec_silently /i "$package" ||
        fail "the silent install of $expected_version failed: $(cat "$scratch/msiexec.log")"

    [ -d "$install_dir" ] || fail "nothing installed in Program Files\\Zelmo"
    diff <(zip_files) <(installed_files) >"$scratch/files.diff" ||
        fail "the installed files are not the zip's (zip <, installed >): $(cat "$scratch/files.diff")"
    local file
    while read -r file; do
        cmp -s <(unzip -p "$zip" "*/$file") "$install_dir/$file" || fail "the installed $file differs from the zip's"
    done < <(zip_files)

    shortcut=$(start_menu_shortcut)
    [ -n "$shortcut" ] || fail "no Start-menu shortcut: $(find "$WINEPREFIX/drive_c" -name '*.lnk')"
    # A shortcut holds its paths in ANSI and in UTF-16.
    {
        strings -a "$shortcut"
        strings -a -el "$shortcut"
    } >"$scratch/shortcut.txt"
    grep -qxF 'C:\Program Files\Zelmo\zelmo.exe' "$scratch/shortcut.txt" ||
        fail "the Start-menu shortcut does not lead to C:\\Program Files\\Zelmo\\zelmo.exe"

    installed_programs >"$scratch/programs.txt"
    [ "$(grep -c '|||Zelmo$' "$scratch/programs.txt")" = 1 ] ||
        fail "Zelmo is not once among the installed programs: $(cat "$scratch/programs.txt")"
    product_code=$(sed -n 's/|||Zelmo$//p' "$scratch/programs.txt")
    local uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code"
    wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' >"$scratch/uninstall-entry.txt" || true
    grep -q "REG_SZ *$expected_version\$" "$scratch/uninstall-entry.txt" ||
        fail "the uninstall entry does not give version $expected_version: $(wine reg query "$uninstall_key" 2>&1)"

    # The shortcut shows the program's icon, which the installer keeps under its product code.
    shortcut_icon=$WINEPREFIX/drive_c/windows/Installer/$product_code/zelmo.ico
    grep -qF "\\$product_code\\zelmo.ico" "$scratch/shortcut.txt" || fail "the Start-menu shortcut does not show zelmo.ico"
    cmp -s "$shortcut_icon" "$windows_build/zelmo.ico" || fail "the shortcut's icon is not the program's"
    shortcut_icons+=("$shortcut_icon")
}
shortcut_icons=()

install_and_check "$msi" "$version"

# Explorer and the installed programs show the icon and the version the executable carries.
wrestool -l "$install_dir/zelmo.exe" >"$scratch/resources.txt"
grep -q 'type=group_icon' "$scratch/resources.txt" || fail "zelmo.exe carries no icon"
strings -a -el "$install_dir/zelmo.exe" >"$scratch/exe-strings.txt"
grep -qx "$version" "$scratch/exe-strings.txt" ||
    fail "zelmo.exe's version information does not give $version"

# Started as the shortcut starts it: from the install folder, which is also its working folder.
zelmo='C:\Program Files\Zelmo\zelmo.exe'
zelmo_folder=$install_dir
start_zelmo
wait_until "the installed zelmo's window to show its icon" window_has_icon "$main_window"
# Nothing keyed in, so closing asks nothing and ends zelmo with status 0.
press alt+F4
expect_exit 0

# A newer version replaces the installed one: still one entry, now the newer version's.
next_version=${version%.*}.$((${version##*.} + 1))
next_msi=$scratch/zelmo-$next_version-windows-x86_64.msi
wixl --arch x64 --define "Version=$next_version" --output "$next_msi" "$windows_build/package/zelmo.wxs" \
    >"$scratch/wixl.log" 2>&1 || fail "cannot build version $next_version's installer: $(cat "$scratch/wixl.log")"
install_and_check "$next_msi" "$next_version"

msiexec_silently /x "$next_msi" || fail "the silent uninstall failed: $(cat "$scratch/msiexec.log")"
[ ! -e "$install_dir" ] || fail "the uninstall left Program Files\\Zelmo: $(cd "$install_dir" && find .)"
[ -z "$(start_menu_shortcut)" ] || fail "the uninstall left the Start-menu shortcut"
for shortcut_icon in "${shortcut_icons[@]}"; do
    [ ! -e "$shortcut_icon" ] || fail "the uninstall left the shortcut's icon $shortcut_icon"
done
installed_programs >"$scratch/programs.txt"
! grep -q '|||Zelmo$' "$scratch/programs.txt" || fail "Zelmo is still among the installed programs"
! wine reg query 'HKLM\Software\Zelmo' >/dev/null 2>&1 || fail "the uninstall left HKLM\\Software\\Zelmo"
echo "PASS: $test_name"
