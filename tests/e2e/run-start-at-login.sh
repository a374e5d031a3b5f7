#!/usr/bin/env bash
# Start at login, end to end with the real program under Xvfb (the session of e2e-lib.sh): the
# settings page's switch writes the autostart entry; the entry's Exec line starts the program in
# the tray with no window mapped; a detection still brings the window. Any argument but --hidden
# is a usage error. Each check prints PASS or FAIL; the exit status is non-zero when any failed.
#
# usage: tests/e2e/run-start-at-login.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
e2e_begin "$1"

ACCESS_KEY_TEXT="AKIAIOSFODNN7EXAMPLE"
DETECTED="Sensitive Data Detected"
# Long enough for the program to have shown a window if it were going to.
QUIET_SECONDS=3
WAIT_SECONDS=10
ENTRY="$XDG_CONFIG_HOME/autostart/corvane.desktop"

# (1) Arguments: --hidden alone is accepted; --help and --version print and end with status 0;
# anything else ends at once with status 2 and the usage.
usage_error() {
    local status=0
    "$BIN/corvane" "$@" >"$WORK/usage.out" 2>"$WORK/usage.err" </dev/null || status=$?
    [ "$status" -eq 2 ] && grep -q '^usage: corvane \[--hidden\]$' "$WORK/usage.err" && [ ! -s "$WORK/usage.out" ]
}
# Prints a line matching $1 on standard output, nothing on standard error, exits 0 and starts no
# program (no window, no single-instance claim).
prints_and_ends() {
    local pattern=$1 status=0
    shift
    timeout 10 "$BIN/corvane" "$@" >"$WORK/print.out" 2>"$WORK/print.err" </dev/null || status=$?
    [ "$status" -eq 0 ] && grep -q "$pattern" "$WORK/print.out" && [ ! -s "$WORK/print.err" ]
}
scenario_arguments() {
    echo "== arguments"
    local args
    for args in "--bogus" "--hidden --hidden" "--hidden extra" "-platform offscreen" "--help --hidden" "hidden" \
        "--version extra"; do
        # shellcheck disable=SC2086 # split into words on purpose
        check "\"corvane $args\" is a usage error (status 2)" usage_error $args
    done
    check "\"corvane --help\" prints the usage and ends with status 0" prints_and_ends \
        '^usage: corvane \[--hidden\]$' --help
    check "\"corvane --version\" prints the version and ends with status 0" prints_and_ends \
        "^corvane $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")\$" --version
}

# No window of the program is mapped (the window may exist, unmapped, or not exist yet).
no_window_mapped() {
    local id
    id=$(main_window "$APP_PID") || return 0
    ! window_mapped "$id"
}
stays_without_window() {
    local deadline=$(($(now_ms) + QUIET_SECONDS * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        no_window_mapped || return 1
        sleep 0.1
    done
}
window_shows() {
    local id
    id=$(main_window "$APP_PID") && window_mapped "$id"
}
entry_is_valid() { [ -f "$ENTRY" ] && [ -z "$(desktop-file-validate "$ENTRY" 2>&1)" ]; }
exec_line() { sed -n 's/^Exec=//p' "$ENTRY"; }

# (2) Started by hand, the window shows; the switch on the settings page writes the entry.
scenario_switch_writes_the_entry() {
    echo "== the switch writes the autostart entry"
    launch_app corvane-by-hand
    require "started by hand, the window shows" wait_until 30 window_shows || return 1
    choose_tray_item "$TRAY_SETTINGS"
    local window
    window=$(main_window "$APP_PID")
    require "the tray's settings item brings the window with the focus" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$window" || return 1
    sleep 1 # the page's entrance
    # the back arrow, "Enable Protection", "Precise Detection", "Start at Login"
    xdotool key --delay 150 Tab Tab Tab Tab space
    check "\"Start at Login\" writes $ENTRY" wait_until "$WAIT_SECONDS" test -f "$ENTRY"
    check "the entry passes desktop-file-validate" entry_is_valid
    check "its Exec starts this program with --hidden" test "$(exec_line)" = "$BIN/corvane --hidden"
    import -window "$window" "$ARTIFACTS/settings-start-at-login.png" || true
    check "Quit ends the program with status 0" quit_from_tray
}

# (3) Started the way the session starts it: the entry's Exec line.
scenario_start_at_login() {
    echo "== started from the autostart entry"
    local exec_words
    read -r -a exec_words <<<"$(exec_line)"
    require "the entry has an Exec line" test "${#exec_words[@]}" -eq 2 || return 1
    xsel --clipboard --clear 2>/dev/null || true
    "${exec_words[@]}" >"$ARTIFACTS/corvane-at-login.log" 2>&1 &
    APP_PID=$!
    track "$APP_PID"
    check "the tray icon appears" wait_until 30 tray_icon_present
    check "no window is mapped" stays_without_window
    check "the program keeps running" app_running
    local mark
    mark=$(notification_count)
    copy_text "$ACCESS_KEY_TEXT"
    check "a copied access key raises \"$DETECTED\"" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"
    check "and shows the window" wait_until "$WAIT_SECONDS" window_shows
    check "Quit ends the program with status 0" quit_from_tray
}

scenario_arguments
start_session
write_settings '{"first_run_completed": true}'
scenario_switch_writes_the_entry
scenario_start_at_login

if [ "$E2E_FAILURES" -gt 0 ]; then
    echo "$E2E_FAILURES check(s) failed"
    exit 1
fi
echo "all checks passed"
