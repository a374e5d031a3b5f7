#!/usr/bin/env bash
# End-to-end test of the first run against a fake cloud service. A build of `corvane` whose cloud
# service is https://127.0.0.1:<port> starts in a fresh temporary home under Xvfb, with a private
# session bus, the fake notification server, an XEmbed tray and the fake service
# (corvane-e2e-fake-cloud, which makes its own test certificate authority). The scenario goes through
# setup, the first detection, connecting a workspace with a code, detection by the workspace's own
# pattern, disconnecting, and a restart: the pages are read and their buttons pressed by name
# through the accessibility tree, and the codes typed into the focused field.
#
# The program must trust the test authority and nothing in the machine may change for it, so the
# script runs itself again in new mount and network namespaces (with a user namespace when not run
# as root): there /etc/ssl/certs is covered by a directory holding only the test authority, and the
# fixed port is private to the namespace's own loopback, and /tmp/.X11-unix (where X servers keep
# their sockets) is a fresh one, so that no other X server on the machine can remove this one's
# display. All vanish with the last process. Where
# the machine allows no namespaces the test is skipped (exit status 77).
#
# Each check prints PASS or FAIL; the exit status is non-zero when any check failed. Screenshots,
# logs, the requests the service received and the final settings file go to
# <build-dir>/e2e-artifacts/first-run/.
#
# usage: tests/e2e/run-first-run.sh <build-dir> <program built against origin> <origin>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

isolated=0
if [ "${1:-}" = --isolated ]; then
    isolated=1
    shift
fi
[ $# -eq 3 ] || { echo "usage: $0 <build-dir> <program> <origin>" >&2; exit 2; }

if [ "$isolated" -eq 0 ]; then
    namespaces=(--mount --net)
    [ "$(id -u)" -eq 0 ] || namespaces=(--user --map-root-user "${namespaces[@]}")
    if ! unshare "${namespaces[@]}" true 2>/dev/null; then
        echo "SKIP: this machine allows no new mount and network namespaces (unshare ${namespaces[*]})," \
            "and the test never changes the system's trust store"
        exit 77
    fi
    exec unshare "${namespaces[@]}" bash "$0" --isolated "$@"
fi

PROGRAM=$2
ORIGIN=$3
PORT=${ORIGIN##*:}
[ -x "$PROGRAM" ] || { echo "missing $PROGRAM: build it with tests/e2e/build-cloud-variant.sh (ctest runs it)" >&2; exit 1; }
[ "$ORIGIN" = "https://127.0.0.1:$PORT" ] || { echo "the origin must be https://127.0.0.1:<port>: $ORIGIN" >&2; exit 2; }

# Keeps what the service received and the last settings file, then stops everything by PID.
first_run_cleanup() {
    if [ -n "${WORK:-}" ]; then
        cp "$REQUESTS" "$ARTIFACTS/requests.jsonl" 2>/dev/null || true
        cp "$SETTINGS_FILE" "$ARTIFACTS/quellbar.json" 2>/dev/null || true
        cp "$WORK/fake-cloud.log" "$ARTIFACTS/fake-cloud.log" 2>/dev/null || true
    fi
    e2e_cleanup
}
# Other X servers of the machine (other tests run beside this one) share the machine's socket
# directory; the display of this one once vanished under it in the middle of the run, and a lookup
# once hung on another's display. The namespace gets a directory of its own (only that one: the
# tree and the build may well lie under /tmp). The lock files stay shared, so no two servers take
# one display number.
mkdir -p -m 1777 /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
REQUESTS=""
trap first_run_cleanup EXIT
trap 'exit 130' INT TERM
e2e_init "$1"
[ -x "$BIN/corvane-e2e-fake-cloud" ] || { echo "missing $BIN/corvane-e2e-fake-cloud: build the project first" >&2; exit 1; }
ARTIFACTS="$ARTIFACTS/first-run"
rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
CLOUD_DIR="$WORK/cloud"
REQUESTS="$CLOUD_DIR/requests.jsonl"

ACCESS_KEY_TEXT="AKIAIOSFODNN7EXAMPLE"
# Matched by the workspace's custom rule only; the built-in catalogue finds nothing in them.
PROJECT_CODE_TEXT="ticket PROJ-482913 is ready"
OTHER_PROJECT_CODE_TEXT="see PROJ-771204 for the plan"
LAST_PROJECT_CODE_TEXT="moved to PROJ-120045"
DETECTED="Sensitive Data Detected"
FOUND_ONE="Found 1 sensitive item(s) in clipboard"
REDACTED_KEY="[REDACTED_AWS_KEY]"
REDACTED_CUSTOM="[REDACTED_CUSTOM]"
ACCEPTED_CODE="ABC123"
REFUSED_CODE="ZZZ999"
# Long enough for several 750 ms clipboard checks: the time a "nothing happens" check watches.
QUIET_SECONDS=2.5
# How long a check waits for something that should follow; generous, since other tests may run
# beside this one.
WAIT_SECONDS=10

# The pages are read by name through the accessibility tree (shows_page); the colour at the top left
# is looked at only for the review page's severe header band.
REVIEW_SEVERE="#FEF2F2"
NOTIFICATIONS_PERMITTED="Enabled - You'll be alerted on detections"
REFUSAL="Invalid or expired connect code"


# --- the isolated set-up --------------------------------------------------------------------------

# Loopback only: the program can reach nothing but the fake service.
bring_up_loopback() { PATH="$PATH:/usr/sbin:/sbin" ip link set lo up; }

start_fake_cloud() {
    "$BIN/corvane-e2e-fake-cloud" "$CLOUD_DIR" "$PORT" >"$WORK/fake-cloud.log" 2>&1 &
    track $!
    # It makes its certificates with openssl first.
    wait_until 60 test -s "$CLOUD_DIR/ready"
}

# Covers the system trust directory, for this namespace only, with one holding the test authority
# under the hashed name OpenSSL looks certificates up by.
trust_test_authority() {
    local trust="$WORK/trust" hash
    [ -d /etc/ssl/certs ] || { echo "  /etc/ssl/certs is missing (scripts/setup installs ca-certificates)"; return 1; }
    mkdir -p "$trust"
    hash=$(openssl x509 -hash -noout -in "$CLOUD_DIR/ca.crt")
    cp "$CLOUD_DIR/ca.crt" "$trust/$hash.0"
    mount --bind "$trust" /etc/ssl/certs
}

# --- the program --------------------------------------------------------------------------------

launch_program() {
    "$PROGRAM" >"$ARTIFACTS/$1.log" 2>&1 &
    APP_PID=$!
    track "$APP_PID"
    wait_until 30 main_window "$APP_PID" >/dev/null || return 1
    WINDOW=$(main_window "$APP_PID")
    wait_until "$WAIT_SECONDS" window_mapped "$WINDOW" || return 1
    # Keep the pointer off the window, so nothing shows a hover look.
    xdotool mousemove 5 1000
}

# The window opens without the keyboard focus (there is no window manager to give it); a user
# would click into it first.
focus_window() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
    wait_until "$WAIT_SECONDS" window_focused "$WINDOW"
}

STEP=0
# screenshot NAME: the window, numbered in the order taken.
screenshot() {
    STEP=$((STEP + 1))
    import -window "$WINDOW" "$ARTIFACTS/$(printf '%02d' "$STEP")-$1.png"
}


# Red text (the error line, #dc2626, drawn with coloured edges) in the sign-in card: the colour of
# the service's message, whose words the tree reads. Lines of
# ImageMagick's txt: format read "x,y: (r,g,b)  #RRGGBB ...".
red_pixels_in_card() {
    import -window "$WINDOW" -crop 372x320+24+280 -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]' 'NR > 1 && $3 >= 180 && $4 <= 100 && $5 <= 100 {n++} END {print n + 0}'
}
error_line_shows() { [ "$(red_pixels_in_card)" -ge 20 ]; }
no_error_line() { [ "$(red_pixels_in_card)" -eq 0 ]; }

type_text() { xdotool type --delay 120 "$1"; }


request_count() { if [ -f "$REQUESTS" ]; then wc -l <"$REQUESTS"; else echo 0; fi; }
request_count_is() { [ "$(request_count)" -eq "$1" ]; }

# settings_hold CHECK: one of the checks of first-run-checks.js over the settings file and the
# requests the service received.
# (node needs no certificate authority here, and those a caller names for it are hidden.)
settings_hold() { env -u NODE_EXTRA_CA_CERTS node "$HERE/first-run-checks.js" "$1" "$SETTINGS_FILE" "$REQUESTS"; }
# Polls a check; on the deadline says why it does not hold.
eventually_holds() {
    wait_until "$WAIT_SECONDS" settings_hold "$1" && return 0
    env -u NODE_EXTRA_CA_CERTS node "$HERE/first-run-checks.js" --explain "$1" "$SETTINGS_FILE" "$REQUESTS" || true
    return 1
}


# --- scenarios ------------------------------------------------------------------------------------

# (1) A fresh home opens on the setup page; the clipboard is not watched until setup is finished;
# "Get Started" stores the first run and leads to the sign-in page, where monitoring has begun.
scenario_setup() {
    echo "== setup"
    check "the temporary home holds no completed first run" settings_hold fresh
    require "the window shows at the first start" launch_program first-start || return 1
    require "the setup page shows" shows_page setup || return 1
    check "notifications permitted (the fake server is there)" text_shown "$NOTIFICATIONS_PERMITTED"
    screenshot setup
    local mark
    mark=$(notification_count)
    copy_text "$ACCESS_KEY_TEXT"
    check "during setup a copied access key raises nothing" nothing_posted_since "$mark"
    check "and the setup page stays" on_page setup
    xsel --clipboard --clear
    check "the clipboard is emptied again" wait_until "$WAIT_SECONDS" clipboard_lacks "$ACCESS_KEY_TEXT"
    require "\"Get Started\" is pressed" press_button "Get Started" || return 1
    check "\"Get Started\" stores the first run as completed, with protection on" eventually_holds setup-done
    require "\"Get Started\" leads to the sign-in page" shows_page sign-in || {
        echo "  the page shown: $(page_shown)"
        screenshot not-sign-in
        return 1
    }
    screenshot sign-in-after-setup
    copy_text "$ACCESS_KEY_TEXT"
    check "monitoring has begun: an access key copied now raises \"$DETECTED\" / \"$FOUND_ONE\"" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
    require "its review page replaces the sign-in page" shows_page review || return 1
    check "with the severe header" showing_page "$REVIEW_SEVERE"
    screenshot review-access-key
    check "\"Copy Safe\" is pressed" press_button "Copy Safe"
    check "\"Copy Safe\" puts the redacted text on the clipboard" \
        wait_until "$WAIT_SECONDS" clipboard_holds "$REDACTED_KEY"
    require "leaving the review page leads to the main page" shows_page main || return 1
    screenshot main-not-connected
}

# (2) Before connecting, the default rules know nothing of the workspace's project codes. The main
# page's gear leads to the settings page, and "Connect Workspace" to the sign-in page; a refused code
# stores nothing and shows the service's message; ABC123 connects the workspace.
scenario_connect() {
    echo "== connect with a code"
    local mark
    mark=$(notification_count)
    copy_text "$PROJECT_CODE_TEXT"
    check "under the default rules a copied project code raises nothing" nothing_posted_since "$mark"
    check "and the main page stays" on_page main
    press_button Settings # the gear
    require "the gear opens the settings page" shows_page settings || return 1
    screenshot settings-not-connected
    press_button "Connect Workspace"
    require "\"Connect Workspace\" opens the sign-in page" shows_page sign-in || return 1
    require "the window takes the keyboard focus, for the code to be typed" focus_window || return 1
    press_button "Connect with Code"
    require "\"Connect with Code\" opens the code view with the focus in its field" \
        wait_until "$WAIT_SECONDS" focus_is "text|Connect code" || return 1
    check "no error shows yet" no_error_line
    screenshot code-view
    type_text "$REFUSED_CODE"
    press_keys Return
    check "the refused code reaches the service, which answers 401" wait_until "$WAIT_SECONDS" request_count_is 1
    check "a refused code stores nothing" eventually_holds refused
    check "the sign-in page shows the service's message" wait_until "$WAIT_SECONDS" text_shown "$REFUSAL"
    check "as a red error line" wait_until "$WAIT_SECONDS" error_line_shows
    check "and stays" on_page sign-in
    screenshot code-refused
    press_keys BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    type_text "$ACCEPTED_CODE"
    press_keys Return
    check "connecting with $ACCEPTED_CODE stores the workspace, its policy, the sync time and local-only mode off" \
        eventually_holds connected
    check "the service saw one connect per code, JSON, without credentials, and nothing else" settings_hold requests
    require "a successful connect leads to the main page" shows_page main || return 1
    screenshot main-connected
}

# (3) The workspace's own pattern finds what the catalogue does not; then "Disconnect" on the settings
# page removes the signed-in keys, shows the sign-in page, and the default rules apply again.
scenario_workspace_policy() {
    echo "== the workspace policy and disconnecting"
    local mark
    mark=$(notification_count)
    copy_text "$OTHER_PROJECT_CODE_TEXT"
    check "the workspace's custom rule turns a copied project code into \"$DETECTED\" / \"$FOUND_ONE\"" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
    require "and into a review page" shows_page review || return 1
    screenshot review-project-code
    check "\"Copy Safe\" is pressed" press_button "Copy Safe"
    check "\"Copy Safe\" redacts the project code with the custom marker" \
        wait_until "$WAIT_SECONDS" clipboard_holds "see $REDACTED_CUSTOM for the plan"
    require "the main page follows" shows_page main || return 1
    press_button Settings # the gear
    require "the gear opens the settings page" shows_page settings || return 1
    screenshot settings-connected
    check "\"Disconnect\" is pressed" press_button Disconnect
    check "\"Disconnect\" removes the seven signed-in keys and keeps the rest" eventually_holds signed-out
    require "\"Disconnect\" shows the sign-in page" shows_page sign-in || return 1
    screenshot sign-in-after-disconnect
    mark=$(notification_count)
    copy_text "$LAST_PROJECT_CODE_TEXT"
    check "after disconnecting a copied project code raises nothing again" nothing_posted_since "$mark"
    check "the service saw no further request" request_count_is 2
    check "Quit ends the program with status 0" quit_from_tray
}

# (4) With setup done, the next start opens on the main page.
scenario_restart() {
    echo "== restart"
    require "the window shows at the next start" launch_program restart || return 1
    check "the next start opens on the main page" shows_page main
    screenshot main-after-restart
    check "the settings are as the disconnect left them" settings_hold signed-out
    check "Quit ends the program with status 0" quit_from_tray
}

bring_up_loopback
start_fake_cloud || { echo "the fake cloud service did not start:"; cat "$WORK/fake-cloud.log"; exit 1; }
trust_test_authority || { echo "the test authority could not be trusted"; exit 1; }
start_session

if scenario_setup && scenario_connect && scenario_workspace_policy; then
    :
fi
if app_running; then stop_pid "$APP_PID"; fi
APP_PID=""
scenario_restart || true

echo
if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "first run end-to-end: all checks passed"
else
    echo "first run end-to-end: $E2E_FAILURES check(s) failed; logs and screenshots in $ARTIFACTS"
    exit 1
fi
