#!/usr/bin/env bash
# Under a Russian and a German desktop, what Qt draws speaks the user's language: the save
# dialog's title and buttons, read as a screen reader reads them (Qt puts no popup menu on the
# accessibility bus: the widget tests read the context menus). Zelmo's own texts stay as they
# are: the caption, the buttons, the warning and the closing question's Yes, No and Cancel, and
# its keys still answer it. Each language in a run of its own, with the locale generated in the
# test's own folder.
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

python=/usr/bin/python3
reader=$(dirname "${BASH_SOURCE[0]}")/accessibility.py
translations=/usr/share/qt6/translations
"$python" -c 'import pyatspi' 2>/dev/null ||
    fail "python3-pyatspi is not installed (scripts/install-deps.sh test installs it)"
for language in ru de; do
    if [ ! -e "$translations/qtbase_$language.qm" ] || [ ! -e "/usr/share/i18n/locales/${language}_${language^^}" ]; then
        fail "Qt's or the system's $language texts are not installed (scripts/install-deps.sh test installs them)"
    fi
done

start_display
eval "$(dbus-launch --sh-syntax --exit-with-x11)"
export DBUS_SESSION_BUS_ADDRESS

# The names of the objects of a role in zelmo's window titled $1, one a line.
names() {
    "$python" "$reader" names "$1" "$2"
}

expect_names() {
    local title=$1 role=$2 shown
    shift 2
    shown=$(names "$title" "$role") || fail "no window \"$title\" on the accessibility bus"
    [ "$shown" = "$(printf '%s\n' "$@")" ] ||
        fail "the ${role}s of \"$title\" read \"$(paste -sd , <<<"$shown")\", not \"$(IFS=,; echo "$*")\""
}

includes_name() {
    names "$1" "$2" 2>/dev/null | grep -qxF -- "$3"
}

# Locale, then what Qt says in it: the save dialog's title and its Save and Cancel buttons.
check_language() {
    local locale=$1 dialog=$2 save=$3 cancel=$4
    mkdir -p "$scratch/locales"
    localedef -i "${locale%.*}" -f UTF-8 "$scratch/locales/$locale" ||
        fail "the locale $locale could not be generated"
    zelmo_environment=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LOCPATH="$scratch/locales" LANG="$locale")
    # start_zelmo finds the window by its caption, Zelmof1.
    start_zelmo
    wait_until "zelmo on the accessibility bus" includes_name Zelmof1 "push button" Save
    expect_names Zelmof1 "push button" Save Quit "Remove Last"

    # The warning is zelmo's own; a grade is still a, and Alt+S still Save.
    press x
    wait_until "the warning" includes_name Zelmof1 alert "Only a,b,c,d or e allowed"
    press a alt+s
    focus_window "$dialog"
    wait_until "the save dialog on the accessibility bus" includes_name "$dialog" "push button" "$save"
    includes_name "$dialog" "push button" "$cancel" || fail "the save dialog has no button \"$cancel\""
    includes_name "$dialog" "push button" Save && fail "the save dialog under $locale has an English Save button"
    press Escape
    wait_for_window_gone "$dialog"

    # The closing question is zelmo's own: its buttons and the keys that answer it.
    wait_for_active "$main_window"
    press alt+q
    focus_window Confirm
    wait_until "the closing question on the accessibility bus" includes_name Confirm "push button" Yes
    expect_names Confirm "push button" Yes No Cancel
    press alt+n
    expect_exit 0
    expect_no_file_written "$run_dir/cwd"
}

check_language ru_RU.UTF-8 "Сохранить как" Сохранить Отмена
check_language de_DE.UTF-8 "Speichern unter" Speichern Abbrechen

kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
