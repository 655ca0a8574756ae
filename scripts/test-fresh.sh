#!/usr/bin/env bash
# The README's set-up followed as a newcomer would, each on a fresh Debian 12 and Debian 13 made
# with debootstrap under the given folder, both at once: the tree as it is (uncommitted changes
# included) is what the newcomer clones. Needs root; never skips: an archive it cannot reach is a
# failure. Prints each root's result, and for a failed one the step and the end of its log.
#   scripts/test-fresh.sh <folder>
# ZELMO_FRESH_SUITES chooses the Debians (default: bookworm trixie).
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?folder}
read -r -a suites <<<"${ZELMO_FRESH_SUITES:-bookworm trixie}"

fail() {
    echo "test-fresh: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root, to make the Debian roots (debootstrap) and run in them (chroot)"
for tool in debootstrap chroot unshare setpriv findmnt Xvfb openbox xdotool xprop import git; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh fresh installs it)"
done

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)

# A root is removed only with nothing mounted in it: a bound /dev left behind would be emptied.
remove_root() {
    local root=$1
    [ -e "$root" ] || return 0
    if findmnt -rno TARGET | grep -q -F -e "$root/" -e "$root"$; then
        fail "$root still has file systems mounted in it; unmount them first"
    fi
    rm -rf --one-file-system "$root"
}

# The tree under test as one commit in a repository of its own, which each root clones.
source_repository=$folder/zelmo.git
rm -rf "$source_repository" "$folder/source.index"
git init -q --bare --initial-branch=main "$source_repository"
export GIT_INDEX_FILE=$folder/source.index
git -C "$repository" read-tree HEAD
git -C "$repository" add -A
tree=$(git -C "$repository" write-tree)
unset GIT_INDEX_FILE
rm -f "$folder/source.index"
commit=$(GIT_AUTHOR_NAME=test-fresh GIT_AUTHOR_EMAIL=test-fresh@localhost \
    GIT_COMMITTER_NAME=test-fresh GIT_COMMITTER_EMAIL=test-fresh@localhost \
    git -C "$repository" commit-tree "$tree" -p HEAD -m "The tree under test")
git -C "$repository" push -q "$source_repository" "$commit:refs/heads/main"
# The README the newcomer reads is the one they clone, and the run is that tree's too: a script
# edited while bash runs it would be read from the middle of a changed line.
git -C "$repository" show "$commit:README.md" >"$folder/README.md"
git -C "$repository" show "$commit:scripts/fresh/newcomer.sh" >"$folder/newcomer.sh"
chmod +x "$folder/newcomer.sh"

started=$(date +%s)
declare -A runs
for suite in "${suites[@]}"; do
    remove_root "$folder/$suite"
    rm -f "$folder/$suite.log" "$folder/$suite.failed"
    # Killing this script kills the run (and with it every process in the root), which ends the
    # run's mount namespace and so every mount in it.
    setpriv --pdeathsig KILL \
        unshare --kill-child --pid --fork --mount --propagation private --mount-proc --uts \
        "$folder/newcomer.sh" "$suite" "$folder/$suite" "$source_repository" \
        "$folder/README.md" >"$folder/$suite.log" 2>&1 &
    runs[$suite]=$!
done

failed=0
for suite in "${suites[@]}"; do
    status=0
    wait "${runs[$suite]}" || status=$?
    # Nothing may be left running in the root, nor mounted in it.
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" != "$folder/$suite" ] ||
            { echo "test-fresh: $suite: process ${process#/proc/} is still running in the root" >&2; status=1; }
    done
    if findmnt -rno TARGET | grep -q -F "$folder/$suite/"; then
        echo "test-fresh: $suite: file systems are still mounted in the root" >&2
        status=1
    fi
    if [ "$status" -eq 0 ]; then
        echo "test-fresh: $suite: passed ($(grep -c '^== ' "$folder/$suite.log") steps; log: $folder/$suite.log)"
        remove_root "$folder/$suite"
    else
        failed=1
        step=$(cat "$folder/$suite.failed" 2>/dev/null || echo "before the first step")
        echo "test-fresh: $suite: FAILED at step: $step (status $status; root kept: $folder/$suite)" >&2
        echo "test-fresh: $suite: the end of $folder/$suite.log:" >&2
        tail -n 40 "$folder/$suite.log" >&2
    fi
done
echo "test-fresh: $(( $(date +%s) - started )) seconds"
exit "$failed"
