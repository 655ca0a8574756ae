#!/usr/bin/env bash
# Checks the layers of src/ (docs/code-layout.md): no file includes one from a layer above its
# own or from another concern of its layer, the handlers include only the toolkit's face, and
# neither they nor a header of the face include anything but the C++ standard library beside
# the project. Every file under src/ counts, added to git or not, and every include, however
# written: quotes or angle brackets, a path from src/ or from the including file, "# include".
# Prints each finding as file: include, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer of a file of src/ and its concern; files of one concern may include each other.
layer_of() {
    case "$1" in
        src/Zelmo.cpp) echo "6 start-up" ;;
        src/ui/* | src/entry/* | src/history/*) echo "5 handlers" ;;
        src/toolkit/base/*) echo "1 base" ;;
        src/toolkit/files/linux/*) echo "2 linux" ;;
        src/toolkit/files/windows/*) echo "2 windows" ;;
        src/toolkit/widgets/*) echo "3 widgets" ;;
        src/toolkit/desktop/*) echo "3 desktop" ;;
        src/toolkit/files/*) echo "3 files" ;;
        src/toolkit/*/*) echo "unknown" ;;
        src/toolkit/*) echo "4 face" ;;
        *) echo "unknown" ;;
    esac
}

# The file of this tree that an include names, as the compiler finds it: beside the including
# file first, then under src/. Nothing for a header of the system or of a library.
resolve() {
    local file=$1 included=$2 candidate
    for candidate in "$(dirname "$file")/$included" "src/$included"; do
        if [ -f "$candidate" ]; then
            realpath -m --relative-to=. "$candidate"
            return
        fi
    done
}

findings=0
report() {
    echo "$1" >&2
    findings=$((findings + 1))
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
while IFS= read -r file; do
    [ -f "$file" ] || continue
    read -r rank concern <<<"$(layer_of "$file")"
    if [ "$rank" = unknown ]; then
        report "$file: a folder of no layer (add it to scripts/check-layers.sh)"
        continue
    fi
    # The handlers, the start-up and the face's headers are plain C++ beside the project.
    plain=false
    if [[ "$concern" = handlers || "$concern" = start-up || "$concern" = base ||
        ("$file" == *.h && "$concern" = face) ]]; then
        plain=true
    fi
    while IFS= read -r line; do
        included=$(sed -E 's/^[^<"]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
        target=$(resolve "$file" "$included")
        if [ -z "$target" ]; then
            # Standard library headers are lower-case names without a folder or an extension.
            if [ "$plain" = true ] && ! [[ "$included" =~ ^[a-z_0-9]+$ ]]; then
                report "$file: $line: Qt or the system where the handlers read"
            fi
            continue
        fi
        read -r included_rank included_concern <<<"$(layer_of "$target")"
        if [ "$included_rank" = unknown ]; then
            report "$file: $line: a folder of no layer"
        elif [ "$included_concern" = "$concern" ]; then
            continue
        elif [ "$included_rank" -ge "$rank" ]; then
            report "$file: $line: from a layer above, or from another concern beside it"
        elif [[ ("$included_concern" = linux || "$included_concern" = windows) &&
            "$concern" != files ]]; then
            report "$file: $line: only the file writer chooses a platform's save"
        elif [ "$concern" = handlers ] && [ "$included_concern" != face ] &&
            [ "$included_concern" != base ]; then
            report "$file: $line: the handlers include only the toolkit's face"
        elif [[ "$file" == *.h && ("$concern" = face || "$concern" = base) &&
            "$included_concern" != face && "$included_concern" != base ]]; then
            report "$file: $line: a header of the face includes what is behind it"
        fi
    done < <(grep -E "$include_line" "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h' | sort -u)

if [ "$findings" -gt 0 ]; then
    echo "$findings finding(s) in the layers of src/" >&2
    exit 1
fi
