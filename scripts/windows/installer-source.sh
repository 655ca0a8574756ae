#!/usr/bin/env bash
# Writes what the setup program (dist/windows/zelmo.nsi) installs and removes: the macro
# InstallFiles, which puts every file of the program folder into $INSTDIR, and RemoveFiles, which
# deletes exactly those files and then their folders, each only when empty, so that nothing else
# in a folder the user chose is ever removed.
# usage: scripts/windows/installer-source.sh <program folder> > files.nsh
# $INSTDIR is the setup program's variable, written as it is.
# shellcheck disable=SC2016
set -euo pipefail

stage=$(cd "$1" && pwd)
windows() {
    echo "${1//\//\\}"
}
# A path inside an NSIS string, where $ begins a variable and " ends the string.
quoted() {
    sed -e 's/\$/$$/g' -e 's/"/$\\"/g' <<<"$1"
}

mapfile -t files < <(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
mapfile -t folders < <(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r)

echo '; Written by scripts/windows/installer-source.sh.'
echo '!macro InstallFiles'
for file in "${files[@]}"; do
    folder=$(dirname "$file")
    if [ "$folder" = . ]; then
        printf '    SetOutPath "$INSTDIR"\n'
    else
        printf '    SetOutPath "$INSTDIR\\%s"\n' "$(quoted "$(windows "$folder")")"
    fi
    printf '    File "%s"\n' "$(quoted "$stage/$file")"
done
echo '!macroend'
echo '!macro RemoveFiles'
for file in "${files[@]}"; do
    printf '    Delete "$INSTDIR\\%s"\n' "$(quoted "$(windows "$file")")"
done
for folder in "${folders[@]}"; do
    printf '    RMDir "$INSTDIR\\%s"\n' "$(quoted "$(windows "$folder")")"
done
echo '!macroend'
