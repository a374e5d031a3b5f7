#!/usr/bin/env bash
# Copy-to-notification figures of the real program: COPIES distinct access keys copied one at a
# time, each timed from the copy to the moment the notification server received the program's
# notification, under X11 (Xvfb, xclip as the clipboard's owner) and under a headless sway (wl-copy;
# see run-wayland-e2e.sh, which this runs with COPY_FIGURE_COPIES). It prints figures; it asserts
# nothing about them.
#
# usage: tests/e2e/copy-figures.sh <build-dir> [copies (default 20)]
# To compare two versions, give a folder whose bin/ holds the other corvane beside this build's
# helpers.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [copies]" >&2; exit 2; }
COPIES=${2:-20}
e2e_begin "$1"
start_session sni
write_settings '{"first_run_completed": true}'
xsel --clipboard --clear 2>/dev/null || true
launch_app corvane-copy-figures
app_has_window() { main_window "$APP_PID" >/dev/null; }
wait_until 30 app_has_window || { echo "the program's window did not come" >&2; exit 1; }
sleep 2
copy_to_notification "$COPIES" copy_text
echo "FIGURE: copy to notification, X11 (Xvfb), xclip: $COPY_FIGURE (load average $(cut -d' ' -f1 /proc/loadavg))"
e2e_cleanup

COPY_FIGURE_COPIES=$COPIES "$HERE/run-wayland-e2e.sh" "$BUILD" | grep '^FIGURE' || echo "FIGURE: sway: no figure (see run-wayland-e2e.sh)"
