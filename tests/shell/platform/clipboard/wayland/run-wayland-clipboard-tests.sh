#!/usr/bin/env bash
# Runs the Wayland clipboard tests inside a headless sway (as an unprivileged user when called as
# root; see tests/e2e/wayland-session.sh). Exit status 77: no compositor could be had here.
#
# usage: run-wayland-clipboard-tests.sh <wayland_clipboard_tests binary>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/wayland-session.sh
. "$HERE/../../../../e2e/wayland-session.sh"

if [ -z "${WAYLAND_WORK:-}" ]; then
    [ $# -eq 1 ] || { echo "usage: $0 <wayland_clipboard_tests binary>" >&2; exit 2; }
    WAYLAND_BINARIES=$1
    wayland_as_session_user "$0" "$(basename "$1")"
    set -- "$(basename "$1")" # not root: go on as ourselves
fi

trap 'stop_sway; [ "$(id -u)" -eq 0 ] || rm -rf "$WAYLAND_WORK"' EXIT
start_sway || exit $?
status=0
CORVANE_TEST_COMPOSITOR_PID=$SWAY_PID "$WAYLAND_BIN/$1" || status=$?
[ "$status" -eq 0 ] || { echo "--- sway log"; tail -20 "$WAYLAND_WORK/sway.log"; }
exit "$status"
