#!/usr/bin/env bash
# End to end on a Wayland desktop whose compositor offers no clipboard control but runs XWayland:
# weston with its XWayland module. Weston runs in a window on Xvfb (its X11 back end), not headless:
# the headless back end has no seat, and weston 10 then crashes on the first X11 selection. Started the way a desktop starts it (WAYLAND_DISPLAY
# and DISPLAY set, no QT_QPA_PLATFORM), the program must put itself on XWayland, where the X11
# clipboard sees copies without any window focus, and detect a copy made by xclip there.
#
# usage: tests/e2e/run-xwayland-e2e.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"
# shellcheck source=tests/e2e/wayland-session.sh
. "$HERE/wayland-session.sh"

[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
e2e_begin "$1"
unset QT_QPA_PLATFORM # the program's own choice is under test
export XDG_SESSION_TYPE=wayland

WESTON_LOG="$WORK/weston.log"
x_display_announced() { grep -q 'xserver listening on display' "$WESTON_LOG"; }
weston_socket_ready() { [ -S "$XDG_RUNTIME_DIR/wayland-w" ]; }

start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
weston --backend=x11-backend.so --xwayland --socket=wayland-w --idle-time=0 >"$WESTON_LOG" 2>&1 &
track $!
if ! wait_until 20 weston_socket_ready || ! wait_until 20 x_display_announced; then
    echo "SKIP: weston with XWayland did not start:"
    tail -5 "$WESTON_LOG"
    exit 77
fi
export WAYLAND_DISPLAY=wayland-w
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WESTON_LOG" | head -1)
export DISPLAY
echo "weston on $WAYLAND_DISPLAY, XWayland on $DISPLAY"
start_services none || exit 1

DETECTED="Sensitive Data Detected"
write_settings '{"first_run_completed": true}'

# A platform the user chose is kept: started with QT_QPA_PLATFORM=wayland, the program stays there.
QT_QPA_PLATFORM=wayland launch_app corvane-user-platform
USER_LOG="$ARTIFACTS/corvane-user-platform.log"
sleep 3 # time enough to have chosen (the choice comes before anything else)
check "with QT_QPA_PLATFORM set, the program runs" app_running
check "and keeps the platform the user chose" bash -c "! grep -q 'running on XWayland' '$USER_LOG'"
stop_pid "$APP_PID"

launch_app corvane-xwayland
LOG="$ARTIFACTS/corvane-xwayland.log"
check "the program says it runs on XWayland" wait_until 30 grep -q 'running on XWayland' "$LOG"
program_window_on_x() { xwininfo -root -tree 2>/dev/null | grep -q '"Corvane": ("corvane"'; }
check "its window is an X11 window on XWayland" wait_until 30 program_window_on_x
WAIT_SECONDS=10
check "showing the main page (read through the accessibility tree)" shows_page main
mark=$(notification_count)
copy_text "deploy with AKIAIOSFODNN7EXAMPLE today"
check "a copy made with xclip is detected" wait_until 10 notified_since "$mark" "$DETECTED"
xclip_copy() { printf '%s' "$1" | xclip -selection clipboard -i; }
print_copy_figures "weston with XWayland, xclip" xclip_copy
check "the program is still running" app_running
[ "$E2E_FAILURES" -eq 0 ] || { echo "--- program log"; tail -20 "$LOG"; }
exit $((E2E_FAILURES > 0))
