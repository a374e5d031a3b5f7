#!/usr/bin/env bash
# End to end on a Wayland desktop with clipboard control: a headless sway (as an unprivileged user
# when called as root; see wayland-session.sh), a private session bus and the fake notification
# server. The program runs on Qt's Wayland platform with its window closed and another Wayland
# program's window focused, as on a desktop in use: a copy made with wl-copy must raise the
# notification, and "Copy Safe" (pressed through the accessibility tree) must put the redacted text
# where wl-paste finds it. It also reports (without judging) whether the compositor let the program
# show and focus its window.
#
# usage: tests/e2e/run-wayland-e2e.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"
# shellcheck source=tests/e2e/wayland-session.sh
. "$HERE/wayland-session.sh"

if [ -z "${WAYLAND_WORK:-}" ]; then
    [ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
    WAYLAND_BINARIES="$1/bin/corvane $1/bin/corvane-fake-notifications $1/bin/corvane-e2e-close-request $1/bin/corvane-e2e-sni-host"
    wayland_as_session_user "$0"
fi

e2e_begin "$WAYLAND_WORK"
trap 'stop_sway; e2e_cleanup' EXIT
start_sway || exit $?
export XDG_SESSION_TYPE=wayland
# A panel with a tray, as a desktop has: without one, closing the window minimises it instead.
start_services sni || exit 1

# sway_window PID: "VISIBLE FOCUSED" (true/false: whether any window of process PID is); fails
# when the process has no window.
sway_window() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
windows = [node for node in walk(json.load(sys.stdin))
           if node.get("pid") == int(sys.argv[1]) and node.get("type") in ("con", "floating_con")]
if not windows:
    sys.exit(1)
print(str(any(w.get("visible") for w in windows)).lower(), str(any(w.get("focused") for w in windows)).lower())' "$1"
}
window_present() { sway_window "$1" >/dev/null; }
window_absent() { ! window_present "$1"; }
window_focused_in_sway() { [ "$(sway_window "$1" | cut -d' ' -f2)" = true ]; }
pasted_text_has() { timeout 5 wl-paste --no-newline 2>/dev/null | grep -qF -- "$1"; }

DETECTED="Sensitive Data Detected"
SECRET="deploy with AKIAIOSFODNN7EXAMPLE today"
REDACTED_KEY="[REDACTED_AWS_KEY]"
LOG="$ARTIFACTS/corvane-wayland.log"

write_settings '{"first_run_completed": true}'
launch_app corvane-wayland
require "the program's window shows on sway" wait_until 30 window_present "$APP_PID" || exit 1
swaymsg "[pid=$APP_PID]" kill >/dev/null
check "closing the window hides it" wait_until 10 window_absent "$APP_PID"
check "the program keeps running" app_running
QT_QPA_PLATFORM=wayland QT_QUICK_BACKEND=software /usr/lib/qt6/bin/qmleasing >"$WORK/other-program.log" 2>&1 &
OTHER_PID=$!
track "$OTHER_PID"
check "another Wayland program has the focus" wait_until 30 window_focused_in_sway "$OTHER_PID"

mark=$(notification_count)
wl-copy --foreground "$SECRET" >/dev/null 2>&1 &
track $!
check "a copy made with wl-copy raises the notification" wait_until 10 notified_since "$mark" "$DETECTED"
if wait_until 5 window_present "$APP_PID"; then
    echo "OBSERVED: after the detection the window is shown (visible, focused): $(sway_window "$APP_PID")"
else
    echo "OBSERVED: after the detection the window is not shown"
fi

# "Copy Safe" on the review page, pressed by its name through the accessibility tree: no key has
# to reach the window, whatever the compositor lets it focus.
WAIT_SECONDS=10
check "the program shows its review page (read through the accessibility tree)" shows_page review
check "\"Copy Safe\" is pressed" press_button "Copy Safe"
check "\"Copy Safe\" puts the redacted text where wl-paste finds it" wait_until 10 pasted_text_has "$REDACTED_KEY"
check "the access key is no longer on the clipboard" test "$(wl-paste --no-newline 2>/dev/null)" != "$SECRET"
check "and the main page follows" shows_page main
wl_copy() { wl-copy "$1"; }
print_copy_figures "sway with data control, wl-copy" wl_copy
check "the program is still running" app_running
[ "$E2E_FAILURES" -eq 0 ] || { echo "--- program log"; tail -20 "$LOG"; echo "--- sway log"; tail -10 "$WAYLAND_WORK/sway.log"; }
exit $((E2E_FAILURES > 0))
