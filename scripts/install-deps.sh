#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Zelmo; does nothing when all are there.
#   scripts/install-deps.sh          what building and running needs
#   scripts/install-deps.sh test     that, plus what the tests need
#   scripts/install-deps.sh package  that, plus what building the Debian package needs
#   scripts/install-deps.sh bench    that, plus what the benchmarks need (`make bench`)
#   scripts/install-deps.sh check    what scripts/check-format.sh needs: no build at all
#   scripts/install-deps.sh fresh    what make test-fresh needs: no build at all
#   scripts/install-deps.sh windows  that, plus what the Windows build, packages and Wine tests need
set -euo pipefail

build_packages=(cmake make g++ qt6-base-dev libgl-dev)
# Qt's CMake files look for xkbcommon (keyboard layouts) whenever Qt Gui is found.
build_packages+=(libxkbcommon-dev)
# libICE: the program keeps running when the desktop's session manager goes away.
build_packages+=(libice-dev)
test_packages=(xvfb xdotool xauth x11-utils imagemagick desktop-file-utils appstream dpkg-dev file groff-base mount util-linux)
# A real desktop for the end-to-end tests: a window manager and keyboard layouts.
test_packages+=(openbox x11-xkb-utils xkb-data)
# The keyboard map as the X server holds it, to find which key a layout puts a letter on.
test_packages+=(x11-xserver-utils)
# The accessibility tree as a screen reader walks it.
test_packages+=(at-spi2-core python3-pyatspi dbus-x11)
# Qt's own texts in Russian and German, and the locales' definitions to generate them from.
test_packages+=(qt6-translations-l10n locales)
# A Wayland compositor, headless, with its keyboard and screenshots.
test_packages+=(sway wtype grim qt6-wayland)
# A session manager of the tests' own, found through pkg-config.
test_packages+=(libsm-dev pkg-config)
# The clipboard and the X11 selection, set and read as another program would.
test_packages+=(xclip)
# Access control lists and extended attributes on the files a save replaces; ext4 for an
# append-only folder.
test_packages+=(acl attr e2fsprogs)
# File systems mounted through FUSE, which make no unnamed files: ext4 and FAT in image files.
test_packages+=(fuse2fs fusefat dosfstools)
test_packages+=(jq)  # reads the Wayland compositor's window tree in the Wayland test
# The package, built and checked as a distribution does; dpkg-buildpackage checks that
# build-essential is installed.
test_packages+=(debhelper lintian build-essential)
# appstreamcli compose reads the installed icons as a software centre does, the SVG one through
# librsvg's loader.
test_packages+=(appstream-compose librsvg2-common)
# dpkg-buildpackage and dh, which build debian/, and build-essential, which dpkg-buildpackage
# checks for; the last commit's time.
package_packages=(dpkg-dev debhelper build-essential git)
# clang-format 19, as the tree is formatted (Debian 12 and 13 both package it), and the shell
# scripts' checker.
check_packages=(clang-format-19 shellcheck git)
# make test-fresh: Debian roots made with the archive's signature checked, and the newcomer's
# screen, with a picture of it.
fresh_packages=(debootstrap debian-archive-keyring gpgv util-linux mount git xvfb openbox xdotool x11-utils imagemagick)
bench_packages=(xvfb libxcb1-dev openbox)
# The start-up benchmark sees the history list drawn through the DAMAGE extension.
bench_packages+=(libxcb-damage0-dev pkg-config)
# Input sent through the X server (XTest), and a copy seen taking the clipboard (XFixes).
bench_packages+=(libxcb-xtest0-dev libxcb-xfixes0-dev)

# The Windows build: mingw-w64's posix-thread compilers, the tools Qt's own build and Debian's
# qt6-base source need, the icon and the installer; Wine, a window manager and an X server to test.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
windows_packages+=(mingw-w64-x86-64-dev ninja-build dpkg-dev xz-utils perl python3)
windows_packages+=(icoutils zip unzip nsis)
windows_packages+=(wine wine64 xvfb openbox xdotool x11-utils imagemagick xclip)
# The end-to-end harness the Windows tests share gives each test a session bus.
windows_packages+=(dbus-x11)

wanted=("${build_packages[@]}")
case "${1:-}" in
    test) wanted+=("${test_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
    bench) wanted+=("${bench_packages[@]}") ;;
    check) wanted=("${check_packages[@]}") ;;
    fresh) wanted=("${fresh_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This system has no apt. Install by hand: CMake 3.25 or newer, a C++20 compiler and Qt 6 Widgets" \
         "(for the tests also Xvfb, xdotool and ImageMagick), then run make again." >&2
    exit 0
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Several set-ups may run at once (make run beside make test): each waits for the other's lock.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock_wait[@]}" update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
