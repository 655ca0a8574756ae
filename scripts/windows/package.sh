#!/usr/bin/env bash
# Packs the cross-built zelmo.exe with what it needs to run on Windows:
#   <build>/zelmo-<version>-windows-x86_64.zip          the program's folder, to unpack and run
#   <build>/zelmo-<version>-windows-x86_64-setup.exe    the setup program
#   <build>/zelmo-<version>-windows-x86_64-source.tar   the source of the Qt they ship
# usage: scripts/windows/package.sh <build folder> <Windows Qt prefix>
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
qt_prefix=$2
triple=x86_64-w64-mingw32

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=zelmo-$version-windows-x86_64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles"

"$triple-strip" -o "$stage/zelmo.exe" "$build/zelmo.exe"
# The native platform and the style of Windows' own controls; Qt looks for plugins beside the
# program. Qt 6.7 renamed the style plugin (qwindowsvistastyle before it).
"$triple-strip" -o "$stage/platforms/qwindows.dll" "$qt_prefix/plugins/platforms/qwindows.dll"
style=
for candidate in qmodernwindowsstyle qwindowsvistastyle; do
    [ -f "$qt_prefix/plugins/styles/$candidate.dll" ] && { style=$candidate.dll; break; }
done
[ -n "$style" ] || { echo "package.sh: Qt has no Windows style plugin in $qt_prefix/plugins/styles" >&2; exit 1; }
"$triple-strip" -o "$stage/styles/$style" "$qt_prefix/plugins/styles/$style"

# Every DLL the program and its plugins import, and theirs in turn, from Qt and the compiler's
# runtime; the rest are Windows' own.
runtime_dirs=(
    "$qt_prefix/bin"
    "$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")"
    "/usr/$triple/lib"
)
imports_of() {
    "$triple-objdump" -p "$1" | sed -n 's/^\tDLL Name: //p'
}
pending=("$stage/zelmo.exe" "$stage/platforms/qwindows.dll" "$stage/styles/$style")
while [ ${#pending[@]} -gt 0 ]; do
    binary=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ ! -e "$stage/$dll" ] || continue
        for dir in "${runtime_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                "$triple-strip" -o "$stage/$dll" "$dir/$dll"
                pending+=("$stage/$dll")
                break
            fi
        done
    done < <(imports_of "$binary")
done

qt_debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
source_name=$name-source
# One licence file: the program's, then the parts it ships with. Windows' editors want CR LF.
{
    cat "$repository/LICENSE"
    printf '\n\nZelmo for Windows ships with these parts of other projects:\n\n'
    printf -- '- Qt %s (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the plugins in platforms\\ and\n' \
        "$qt_debian_version"
    printf '  styles\\), built from Debian'"'"'s qt6-base source, under the GNU Lesser General Public\n'
    printf '  License version 3, which follows with the GNU General Public License version 3 it extends.\n'
    printf '  The source of that Qt, Debian'"'"'s qt6-base %s source package, and the script and\n' "$qt_debian_version"
    printf '  options it was built with are in %s.tar, published beside this\n' "$source_name"
    printf '  program'"'"'s zip and setup program; Debian keeps the source package at\n'
    printf '  https://snapshot.debian.org/package/qt6-base/%s/ too.\n' "$qt_debian_version"
    printf -- '- The GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll), under the GNU General Public\n'
    printf '  License version 3 with the GCC Runtime Library Exception, which follows below.\n'
    printf -- '- mingw-w64'"'"'s winpthreads (libwinpthread-1.dll), under this licence:\n\n'
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /^Files: mingw-w64-libraries\/winpthreads\// || /^License: expat\n/' \
        /usr/share/doc/mingw-w64-common/copyright
    printf '\n\n'
    cat /usr/share/common-licenses/LGPL-3
    printf '\n\n'
    cat /usr/share/common-licenses/GPL-3
    printf '\n\n'
    awk '/^GCC RUNTIME LIBRARY EXCEPTION$/ { shown = 1 } shown { print }
         shown && /requirements of the license of GCC\.$/ { exit }' \
        /usr/share/doc/gcc-mingw-w64-base/copyright
} | sed 's/$/\r/' >"$stage/LICENSE.txt"

# The corresponding source of the Qt shipped, as the LGPL asks: Debian's source package, and
# the script, toolchain file and options it was built with.
source_stage=$build/package/$source_name
mkdir -p "$source_stage/qt6-base" "$source_stage/build"
cp "$("$repository/scripts/windows/qt-source.sh")"/* "$source_stage/qt6-base/"
cp "$repository/scripts/windows/build-qt.sh" "$repository/scripts/windows/qt-source-apt.sh" \
    "$repository/cmake/mingw-w64-x86_64.cmake" "$source_stage/build/"
"$repository/scripts/windows/build-qt.sh" --options >"$source_stage/build/qt-options.txt"
sed 's/$/\r/' >"$source_stage/README.txt" <<README
The source of the Qt $qt_debian_version that Zelmo $version for Windows ships, and how it was built.

qt6-base/   Debian's qt6-base $qt_debian_version source package; dpkg-source -x
            qt6-base_$qt_debian_version.dsc unpacks it with Debian's changes applied.
build/      build-qt.sh (with qt-source-apt.sh, which it sources to fetch the source), which
            built it on Debian with mingw-w64's cross compilers (GCC
            $("$triple-g++-posix" -dumpfullversion)), the CMake toolchain file it names, and
            qt-options.txt, the options Qt's CMake was given:

    cmake -G Ninja -S qt6-base-<version> -B build \\
        -DCMAKE_TOOLCHAIN_FILE=mingw-w64-x86_64.cmake -DCMAKE_INSTALL_PREFIX=<prefix> \\
        <each line of qt-options.txt>
    cmake --build build && cmake --install build

Replacing Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll or the plugins beside zelmo.exe with ones
built from a changed source is all it takes to run Zelmo with them.
README
source_file=$build/$source_name.tar
rm -f "$source_file"
tar -C "$build/package" --sort=name --owner=0 --group=0 --numeric-owner -cf "$source_file" "$source_name"
echo "Wrote $source_file"

zip_file=$build/$name.zip
rm -f "$zip_file"
(cd "$build/package" && find "$name" | LC_ALL=C sort | zip -q -X "$zip_file" -@)
echo "Wrote $zip_file"

setup_file=$build/$name-setup.exe
"$repository/scripts/windows/installer-source.sh" "$stage" >"$build/package/files.nsh"
cp "$build/zelmo.ico" "$repository/dist/windows/zelmo.nsi" "$build/package/"
rm -f "$setup_file"
(cd "$build/package" && makensis -V2 -DVERSION="$version" -DFILES=files.nsh \
    -DICON=zelmo.ico -DLICENSE="$stage/LICENSE.txt" -DOUTFILE="$setup_file" zelmo.nsi)
echo "Wrote $setup_file"
