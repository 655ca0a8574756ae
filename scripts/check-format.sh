#!/usr/bin/env bash
# Checks what a reviewer should not have to: every tracked C++ file as the repository's
# .clang-format lays it out, and every tracked shell script clean under shellcheck. Prints the
# findings and fails when there is one. `scripts/install-deps.sh check` installs both tools.
# clang-format is pinned to one major version: 14 and 19 lay out the same code differently.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format-19 shellcheck; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run scripts/install-deps.sh check" >&2
        exit 1
    fi
done

status=0
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if [ ${#sources[@]} -gt 0 ] && ! clang-format-19 --dry-run -Werror -- "${sources[@]}"; then
    echo "clang-format-19: run clang-format-19 -i on the files above" >&2
    status=1
fi
mapfile -t scripts < <(git ls-files -- '*.sh' .ci/run)
if [ ${#scripts[@]} -gt 0 ] && ! shellcheck -- "${scripts[@]}"; then
    status=1
fi
exit "$status"
