#!/usr/bin/env bash
# The MSI installer as a Windows user meets it, under Wine: a silent install puts every file of the
# zip's program folder under Program Files\Zelmo, a Start-menu shortcut to zelmo.exe and an entry
# in the installed programs; zelmo.exe starts from there and shows its window; a newer version
# replaces it; a silent uninstall takes all of it away again.
# usage: tests/windows/installer.sh <Windows build folder>

# shellcheck source-path=SCRIPTDIR source=wine-harness.sh
source "$(dirname "$0")/wine-harness.sh"

msi=$(find "$windows_build" -maxdepth 1 -name 'zelmo-*-windows-x86_64.msi' | sed -n 1p)
zip=${msi%.msi}.zip
[ -f "$msi" ] || fail "no installer in $windows_build (make windows builds it)"
[ -f "$zip" ] || fail "no zip beside $msi"
version=${msi##*/zelmo-}
version=${version%-windows-x86_64.msi}

start_wine_desktop

install_dir=$WINEPREFIX/drive_c/Program\ Files/Zelmo
# Windows puts a machine-wide install's shortcut into the common Start menu; Wine's installer
# puts it into the user's.
start_menu_shortcut() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Zelmo.lnk' | sed -n 1p
}

installed_programs() {
    wine uninstaller --list 2>/dev/null | tr -d '\r'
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
    wine msiexec /i "$(windows_path "$package")" /qn >"$scratch/install.log" 2>&1 ||
        fail "the silent install of $expected_version failed: $(cat "$scratch/install.log")"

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
(cd "$install_dir" && wine 'C:\Program Files\Zelmo\zelmo.exe' >"$scratch/zelmo.log" 2>&1
    echo "$?" >"$scratch/zelmo.status") &
wait_until "zelmo's window from the install folder" window_shown Zelmof1
window=$(visible_window Zelmof1)
xprop -id "$window" _NET_WM_ICON >"$scratch/window-icon.txt" 2>&1 || true
grep -q 'Icon (' "$scratch/window-icon.txt" || fail "the installed zelmo's window has no icon"
# Nothing keyed in, so closing asks nothing and ends zelmo with status 0.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_until "zelmo to end" test -s "$scratch/zelmo.status"
[ "$(cat "$scratch/zelmo.status")" = 0 ] || fail "zelmo ended with $(cat "$scratch/zelmo.status"): $(cat "$scratch/zelmo.log")"

# A newer version replaces the installed one: still one entry, now the newer version's.
next_version=${version%.*}.$((${version##*.} + 1))
next_msi=$scratch/zelmo-$next_version-windows-x86_64.msi
wixl --arch x64 --define "Version=$next_version" --output "$next_msi" "$windows_build/package/zelmo.wxs" \
    >"$scratch/wixl.log" 2>&1 || fail "cannot build version $next_version's installer: $(cat "$scratch/wixl.log")"
install_and_check "$next_msi" "$next_version"

wine msiexec /x "$(windows_path "$next_msi")" /qn >"$scratch/uninstall.log" 2>&1 ||
    fail "the silent uninstall failed: $(cat "$scratch/uninstall.log")"
[ ! -e "$install_dir" ] || fail "the uninstall left Program Files\\Zelmo: $(cd "$install_dir" && find .)"
[ -z "$(start_menu_shortcut)" ] || fail "the uninstall left the Start-menu shortcut"
for shortcut_icon in "${shortcut_icons[@]}"; do
    [ ! -e "$shortcut_icon" ] || fail "the uninstall left the shortcut's icon $shortcut_icon"
done
installed_programs >"$scratch/programs.txt"
! grep -q '|||Zelmo$' "$scratch/programs.txt" || fail "Zelmo is still among the installed programs"
! wine reg query 'HKLM\Software\Zelmo' >/dev/null 2>&1 || fail "the uninstall left HKLM\\Software\\Zelmo"
echo "PASS: $test_name"
