#!/usr/bin/env bash
# One fresh Debian, made with debootstrap, on which a newcomer follows the README: its set-up
# commands, read from the README itself, run one by one as they stand; `make run` on an X display
# of this run's own, its window closed through the window manager; then the package built,
# installed and started. A step the README does not name is not done here: the newcomer would not
# know to do it. Run by scripts/test-fresh.sh in a PID, mount and UTS namespace of its own, so
# that every process and mount of the run ends with it.
#   scripts/fresh/newcomer.sh <suite> <root> <source repository> <README>
# Each step's name is written after "== " in the output; a failed one also into <root>.failed.
set -euo pipefail

suite=${1:?suite}
root=${2:?root}
source_repository=${3:?source repository}
readme=${4:?README}
user=newcomer
address=/srv/zelmo.git
# The longest a step may take before the run counts it as hung.
step_limit=${ZELMO_FRESH_STEP_LIMIT:-1800}

current_step=
step_started=$SECONDS
step() {
    [ -z "$current_step" ] || echo "-- $(( SECONDS - step_started )) seconds"
    current_step=$1
    step_started=$SECONDS
    echo "== $current_step"
}
fail() {
    echo "FAILED: $*"
    exit 1
}
on_exit() {
    local status=$?
    [ "$status" -eq 0 ] || echo "${current_step:-before the first step}" >"$root.failed"
    # The namespace takes the rest away with it; these go first so that the root can be removed.
    for mount in dev/shm dev/pts dev sys proc; do
        ! mountpoint -q "$root/$mount" 2>/dev/null || umount -l "$root/$mount"
    done
}
trap on_exit EXIT
trap 'exit 143' TERM INT HUP

# Debian's archive as this machine's apt sources name it, each suite moved to the new Debian's.
step "finding Debian's archive in this machine's apt sources"
host_suite=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
[ -n "$host_suite" ] || fail "this machine's /etc/os-release names no Debian suite"
sites=$(apt-get indextargets --format="\$(SITE) \$(RELEASE)" 'Identifier: Packages' | sort -u)
mirror=$(awk -v suite="$host_suite" '$2 == suite { print $1; exit }' <<<"$sites")
[ -n "$mirror" ] || fail "this machine's apt sources name no archive for $host_suite"
sources=$(awk -v from="$host_suite" -v to="$suite" \
    '{ sub("^" from, to, $2); print "deb " $1 " " $2 " main" }' <<<"$sites")
echo "$sources"

step "reaching Debian's archive at $mirror"
/usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$mirror/dists/$suite/InRelease" \
    "$root.InRelease" ||
    fail "Debian's archive at $mirror cannot be reached from this machine"
rm -f "$root.InRelease"

step "debootstrap --variant=minbase $suite (the archive's signature checked)"
timeout "$step_limit" debootstrap --variant=minbase --force-check-gpg \
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg "$suite" "$root" "$mirror"

# What the Debian installer leaves that debootstrap does not: the network's name servers, the
# sources, a user. The user's password prompt at sudo is answered: here sudo asks none.
step "setting up the machine as the installer would"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "$sources" >"$root/etc/apt/sources.list"
# The run's own host name (its UTS namespace), which sudo looks up.
hostname "zelmo-$suite"
echo "zelmo-$suite" >"$root/etc/hostname"
printf '127.0.0.1\tlocalhost\n127.0.1.1\tzelmo-%s\n' "$suite" >"$root/etc/hosts"
chroot "$root" useradd --create-home --shell /bin/bash "$user"
mkdir -p "$root/etc/sudoers.d"
echo "Defaults:$user !authenticate" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
mkdir -p "$root$address"
git clone -q --bare "$source_repository" "$root$address"
chroot "$root" chown -R "$user:" "$address"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"

# The newcomer's screen: an X server and a window manager outside the root, reached through
# the X server's abstract socket.
step "starting an X display and a window manager"
exec {display_pipe}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$root.xvfb.log")
read -r -u "$display_pipe" display_number || fail "Xvfb gave no display: $(cat "$root.xvfb.log")"
export DISPLAY=:$display_number
openbox >"$root.openbox.log" 2>&1 &
openbox_pid=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended at start: $(cat "$root.openbox.log")"
    sleep 0.2
done

user_path=/usr/local/bin:/usr/bin:/bin:/usr/games
# A command as the newcomer types it into a terminal on the desktop: their shell, their PATH,
# the folder the last command left them in, apt's questions answered yes. JOBS, when set, is
# the machine's, as in the newcomer's environment.
folder_file=$root/home/$user/.test-fresh-folder
echo "/home/$user" >"$folder_file"
chroot "$root" chown "$user:" "/home/$user/.test-fresh-folder"
as_newcomer() {
    local command=$1 folder
    folder=$(cat "$folder_file")
    timeout --kill-after=30 "$step_limit" chroot "$root" /usr/bin/env -i TERM=dumb PATH="$user_path" \
        DISPLAY="$DISPLAY" JOBS="${JOBS:-}" su -l -w DISPLAY${JOBS:+,JOBS} "$user" -c \
        "cd '$folder' && { $command
} < <(yes) && pwd >'/home/$user/.test-fresh-folder'"
}
# The root's commands run from the newcomer's shell too, with its PATH (su without a login
# keeps it).
as_root_from_newcomer() {
    timeout --kill-after=30 "$step_limit" chroot "$root" /usr/bin/env -i TERM=dumb PATH="$user_path" \
        HOME=/root bash -c "cd /home/$user && { $1
} < <(yes)"
}

zelmo_window() {
    xdotool search --onlyvisible --name '^Zelmof1$' 2>/dev/null | sed -n 1p
}
# Starts the command, waits for its window, takes a picture of the screen ($root.<name>.png),
# closes the window with the window manager's Alt+F4 and expects the command to end with status 0.
run_window_and_close() {
    local command=$1 pid window status=0
    as_newcomer "$command" &
    pid=$!
    until window=$(zelmo_window) && [ -n "$window" ]; do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || status=$?; fail "\`$command\` ended (status $status) before the window Zelmof1 appeared"; }
        sleep 1
    done
    import -window root "$root.$2.png" 2>/dev/null || true
    echo "the window Zelmof1 is on the screen ($root.$2.png): closing it with Alt+F4"
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "\`$command\` ended with status $status after its window was closed"
    [ -z "$(zelmo_window)" ] || fail "the window Zelmof1 is still on the screen"
}

packages_count() {
    chroot "$root" dpkg-query -W --showformat="\${db:Status-Abbrev}\n" | grep -c '^ii'
}
# What the step installed: packages, their download and the root's size.
report_growth() {
    echo "the root now has $(packages_count) packages, $(du -smx "$root" | cut -f1) MB," \
        "$(du -sm "$root/var/cache/apt/archives" | cut -f1) MB downloaded in all"
}

# The README's commands: the code blocks of its set-up ("## Start") and of installing the
# package ("### From the Debian package"), one command per line.
commands=$(awk '
    /^## / { in_start = ($0 == "## Start") }
    /^### / { in_package = (index($0, "### From the Debian package") == 1) }
    /^```/ { fenced = !fenced; next }
    fenced && (in_start || in_package) && NF { print }
' "$readme")
echo "the README's commands:"
echo "$commands"
# The steps this run drives are to be there: without them there is nothing to show.
for wanted in '^git clone ' '^make run( |$)' '^make test( |$)' '^make package( |$)' '^sudo apt-get install \./'; do
    grep -q -E "$wanted" <<<"$commands" || { step "reading the README"; fail "the README's set-up has no command matching $wanted"; }
done

report_growth
while IFS= read -r command; do
    step "README: $command"
    command=${command//<your user>/$user}
    if [[ $command == "git clone "* ]]; then
        command=$(sed -E "s|<[^>]*>|$address|" <<<"$command")
    fi
    [[ $command != *"<"*">"* ]] || fail "the command has a placeholder this test cannot fill"
    case $command in
        "su "*) as_root_from_newcomer "$command" ;;
        "make run"*) run_window_and_close "$command" make-run ;;
        *) as_newcomer "$command" ;;
    esac
    report_growth
done <<<"$commands"

step "starting the installed zelmo from the PATH"
[ "$(chroot "$root" dpkg-query -W --showformat="\${Status}" zelmo 2>/dev/null)" = "install ok installed" ] ||
    fail "the package zelmo is not installed"
run_window_and_close zelmo installed

step "done"
