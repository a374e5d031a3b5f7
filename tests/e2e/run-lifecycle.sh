#!/usr/bin/env bash
# End-to-end tests of the program's lifecycle, in the same isolated session as run-e2e.sh: every
# quit of the platform (SIGTERM) ends it with status 0 and leaves the settings file as it was; of
# launches started together exactly one keeps running; a launch beside a stopped first program
# leaves that one running alone; and a settings file that can never be written still gives a
# protected run, whose setup page says why nothing is stored; and a started program writes no core
# and lets no other process read its memory. Each check prints PASS or FAIL.
#
# usage: tests/e2e/run-lifecycle.sh <build-dir> [pairs (default 20)]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [pairs]" >&2; exit 2; }
PAIRS=${2:-20}
e2e_begin "$1"
start_session

ACCESS_KEY_TEXT="AKIAIOSFODNN7EXAMPLE"
DETECTED="Sensitive Data Detected"
WAIT_SECONDS=10
QUIET_SECONDS=2.5
# Red text of the pages (an error line); the setup page of a normal first run has none.
ERROR_RED="#DC2626"
STORED='{"first_run_completed": true, "local_only_mode": true, "protection_enabled": true}'

window_of() { main_window "$1" >/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! running "$1"; }
# page_of PID PAGE: the program PID shows PAGE, read through its accessibility tree.
page_of() { [ "$(ASK_PID=$1 page_shown)" = "$2" ]; }
# red_pixels PNG: how many pixels have exactly the error line's colour.
red_pixels() {
    convert "$1" -fill black +opaque "$ERROR_RED" -fill white -opaque "$ERROR_RED" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# launch NAME: starts the program; LAUNCHED is its PID.
launch() {
    "$BIN/corvane" >"$ARTIFACTS/$1.log" 2>&1 &
    LAUNCHED=$!
    track "$LAUNCHED"
}

# terminate PID: SIGTERM, as a session that ends sends it; succeeds when the program exits with 0.
terminate() {
    local status=0
    kill -TERM "$1" 2>/dev/null || true
    wait_until 15 stopped "$1" || return 1
    wait "$1" || status=$?
    stop_pid "$1"
    [ "$status" -eq 0 ]
}

settings_intact() { [ "$(cat "$SETTINGS_FILE")" = "$STORED" ]; }

# (1) The platform's quit ends the program with status 0 in every state of the window.
scenario_quit() {
    local state
    for state in shown hidden review; do
        echo "== quit with the window $state"
        write_settings "$STORED"
        xsel --clipboard --clear 2>/dev/null || true
        launch "corvane-quit-$state"
        local pid=$LAUNCHED
        require "the window shows" wait_until 30 window_of "$pid" || return 0
        case $state in
        hidden)
            check "closing the window hides it" "$BIN/corvane-e2e-close-request" "$(main_window "$pid")"
            check "it is hidden" wait_until 5 window_unmapped "$(main_window "$pid")"
            ;;
        review)
            copy_text "$ACCESS_KEY_TEXT"
            check "a copied access key opens the review page" wait_until "$WAIT_SECONDS" page_of "$pid" review
            ;;
        esac
        check "SIGTERM ends it with status 0" terminate "$pid"
        check "the settings file is as it was" settings_intact
    done
}

# (2) Launches started together: exactly one keeps running, and a copy raises one notification.
scenario_pairs() {
    echo "== $PAIRS pairs of launches started together"
    write_settings "$STORED"
    local i first second survivor lost=0 both=0 unclean=0 mark
    for ((i = 1; i <= PAIRS; i++)); do
        xsel --clipboard --clear 2>/dev/null || true
        "$BIN/corvane" >"$ARTIFACTS/corvane-pair-a.log" 2>&1 &
        first=$!
        "$BIN/corvane" >"$ARTIFACTS/corvane-pair-b.log" 2>&1 &
        second=$!
        track "$first"
        track "$second"
        # One of them gives way (exit status 0) once the other answers it.
        if ! wait_until 30 eval "stopped $first || stopped $second"; then
            both=$((both + 1))
            stop_pid "$first"
            stop_pid "$second"
            continue
        fi
        if stopped "$first"; then survivor=$second; else survivor=$first; fi
        local gave_way=$((first + second - survivor)) status=0
        wait "$gave_way" || status=$?
        stop_pid "$gave_way"
        [ "$status" -eq 0 ] || unclean=$((unclean + 1))
        if ! wait_until 30 window_of "$survivor"; then
            lost=$((lost + 1))
        fi
        sleep 0.5
        running "$survivor" || lost=$((lost + 1))
        if [ "$i" -eq 1 ] || [ "$i" -eq "$PAIRS" ]; then
            mark=$(notification_count)
            copy_text "$ACCESS_KEY_TEXT"
            check "pair $i: a copy raises a notification" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"
            sleep "$QUIET_SECONDS"
            check "pair $i: exactly one" test "$(count_notifications_since "$mark" "$DETECTED")" -eq 1
        fi
        terminate "$survivor" || unclean=$((unclean + 1))
    done
    echo "  both kept running: $both, none running: $lost, unclean exits: $unclean"
    check "in every pair exactly one program kept running" test $((both + lost)) -eq 0
    check "the one that gave way and the survivor on SIGTERM exited with status 0" test "$unclean" -eq 0
}

# (3) A launch beside a first program that is stopped: the first keeps its claim.
scenario_stalled_first() {
    echo "== a launch beside a stopped first program"
    write_settings "$STORED"
    launch corvane-stalled-first
    local first=$LAUNCHED
    require "the first program's window shows" wait_until 30 window_of "$first" || return 0
    kill -STOP "$first"
    launch corvane-beside-stalled
    local second=$LAUNCHED
    sleep 3
    kill -CONT "$first"
    check "the later launch gives way" wait_until 20 stopped "$second"
    local status=0
    wait "$second" || status=$?
    stop_pid "$second"
    check "with status 0" test "$status" -eq 0
    check "the first program runs on, alone" running "$first"
    check "and comes forward" wait_until "$WAIT_SECONDS" window_mapped "$(main_window "$first")"
    terminate "$first" || true
}

# (4) A settings file that can never be written (a link to nothing): the setup page says why, and
# protection runs on the defaults for this run.
scenario_unwritable_settings() {
    echo "== a settings file that is a link to nothing"
    rm -f "$SETTINGS_FILE"
    mkdir -p "$(dirname "$SETTINGS_FILE")"
    ln -s "$WORK/nowhere/quellbar.json" "$SETTINGS_FILE"
    xsel --clipboard --clear 2>/dev/null || true
    launch corvane-dangling-link
    local pid=$LAUNCHED window
    require "the window shows" wait_until 30 window_of "$pid" || return 0
    window=$(main_window "$pid")
    require "the setup page shows" wait_until "$WAIT_SECONDS" page_of "$pid" setup || return 0
    sleep 1 # the page's entrance ends, for the picture
    import -window "$window" "$ARTIFACTS/window-setup-settings-not-stored.png"
    check "the setup page shows a red line of text" \
        test "$(red_pixels "$ARTIFACTS/window-setup-settings-not-stored.png")" -gt 50
    check "and the console names the link" grep -qF "which does not exist" "$ARTIFACTS/corvane-dangling-link.log"
    # Notifications are allowed (a server runs on this bus), so "Get Started" is offered.
    check "\"Get Started\" is pressed" eval 'ASK_PID=$pid press_button "Get Started"'
    check "and leads to the sign-in page" wait_until "$WAIT_SECONDS" page_of "$pid" sign-in
    local mark
    mark=$(notification_count)
    sleep 1
    copy_text "$ACCESS_KEY_TEXT"
    check "a copied access key is detected all the same" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"
    check "SIGTERM ends it with status 0" terminate "$pid"
    check "the link is left as it was" test -L "$SETTINGS_FILE"
    check "nothing was written through it" test ! -e "$WORK/nowhere"
}

# (5) A started program has a core-size limit of 0 (soft and hard) and is not dumpable, whatever
# limit it was started with. Dumpability shows in /proc: a process of the same user, with no more
# capabilities than the target, may read a dumpable process's environ file and not that of one that
# is not. As root, the program and the readers run with no capabilities (setpriv), or root's
# CAP_SYS_PTRACE would read both; a plain `sleep` started the same way shows the reader can read.
scenario_hardened() {
    echo "== a started program writes no core and cannot be read from outside"
    local plain=()
    [ "$(id -u)" -ne 0 ] || plain=(setpriv --bounding-set=-all --inh-caps=-all --)
    core_limit() { awk '/^Max core file size/ {print $5, $6}' "/proc/$1/limits"; }
    readable_environ() { "${plain[@]}" cat "/proc/$1/environ" >/dev/null 2>&1; }

    (ulimit -c unlimited && exec "${plain[@]}" "$BIN/corvane" >"$ARTIFACTS/hardened.log" 2>&1) &
    local pid=$!
    track "$pid"
    "${plain[@]}" sleep 60 &
    local control=$!
    track "$control"
    require "the window shows" wait_until 30 window_of "$pid" || return 0
    check "a process started the same way can be read (the check can tell)" readable_environ "$control"
    check "the core-size limit is 0, soft and hard" test "$(core_limit "$pid")" = "0 0"
    check "the program is not dumpable" eval '! readable_environ "$pid"'
    stop_pid "$control"
    check "SIGTERM ends it with status 0" terminate "$pid"
}

scenario_quit
scenario_pairs
scenario_stalled_first
scenario_unwritable_settings
scenario_hardened

echo
if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "lifecycle: all checks passed"
else
    echo "lifecycle: $E2E_FAILURES check(s) failed; logs and screenshots in $ARTIFACTS"
    exit 1
fi
