# shellcheck shell=bash
# A headless wlroots compositor (sway) for the Wayland tests, sourced after `set -euo pipefail`.
#
# sway refuses to run as root, so a root caller (CI) runs the whole session as an unprivileged
# system user made here when it is missing: wayland_as_session_user re-runs a script under that user
# with runuser, in a work folder it owns, with copies of the binaries the script needs (the build
# tree may not be readable by that user). Inside, start_sway starts the compositor with its own
# XDG_RUNTIME_DIR and exports WAYLAND_DISPLAY and SWAYSOCK. Exit status 77 means the session cannot
# be had on this machine (the message says why).

WAYLAND_TEST_USER=corvane-wayland-test
SWAY_PID=""

# wayland_as_session_user SCRIPT ARGS...: when root, runs SCRIPT as the session user with
# WAYLAND_WORK (a fresh folder it owns) and WAYLAND_BIN (copies of $WAYLAND_BINARIES) set, and
# exits with its status; otherwise returns, with the same two set for the caller itself.
wayland_as_session_user() {
    local script=$1 binary status=0
    shift
    WAYLAND_WORK=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wayland.XXXXXX")
    chmod 755 "$WAYLAND_WORK"
    WAYLAND_BIN="$WAYLAND_WORK/bin"
    mkdir -p "$WAYLAND_BIN"
    for binary in ${WAYLAND_BINARIES:-}; do cp "$binary" "$WAYLAND_BIN/"; done
    export WAYLAND_WORK WAYLAND_BIN
    if [ "$(id -u)" -ne 0 ]; then
        return 0
    fi
    # (A test started at the same moment may have made the user in between: look again.)
    if ! id -u "$WAYLAND_TEST_USER" >/dev/null 2>&1 &&
        ! useradd -M -r -s /usr/sbin/nologin "$WAYLAND_TEST_USER" 2>"$WAYLAND_WORK/useradd.log" &&
        ! id -u "$WAYLAND_TEST_USER" >/dev/null 2>&1; then
        echo "SKIP: running as root and cannot create the user $WAYLAND_TEST_USER for the compositor:" \
            "$(cat "$WAYLAND_WORK/useradd.log")"
        rm -rf "$WAYLAND_WORK"
        exit 77
    fi
    chown -R "$WAYLAND_TEST_USER:" "$WAYLAND_WORK"
    runuser -u "$WAYLAND_TEST_USER" -- env WAYLAND_WORK="$WAYLAND_WORK" WAYLAND_BIN="$WAYLAND_BIN" \
        COPY_FIGURE_COPIES="${COPY_FIGURE_COPIES:-5}" \
        TMPDIR="$WAYLAND_WORK" PATH="$PATH" bash "$script" "$@" || status=$?
    rm -rf "$WAYLAND_WORK"
    exit "$status"
}

# shellcheck source=tests/e2e/wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

sway_socket() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' | grep -v lock | head -1; }
sway_ready() { [ -n "$(sway_socket)" ] && [ -n "$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock')" ]; }

# start_sway: the compositor, headless, with one output and XWayland off (the tests need none).
start_sway() {
    export XDG_RUNTIME_DIR="$WAYLAND_WORK/runtime" HOME="$WAYLAND_WORK/home"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    mkdir -p "$HOME"
    unset WAYLAND_DISPLAY DISPLAY SWAYSOCK QT_QPA_PLATFORM
    printf 'xwayland disable\n' >"$WAYLAND_WORK/sway.conf"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$WAYLAND_WORK/sway.conf" >"$WAYLAND_WORK/sway.log" 2>&1 &
    SWAY_PID=$!
    if ! wait_until 20 sway_ready; then
        echo "SKIP: sway did not start:"
        tail -5 "$WAYLAND_WORK/sway.log"
        return 77
    fi
    WAYLAND_DISPLAY=$(sway_socket)
    SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' | head -1)
    export WAYLAND_DISPLAY SWAYSOCK
}

# Always succeeds, so an EXIT trap runs to its end.
stop_sway() {
    if [ -n "$SWAY_PID" ]; then
        kill "$SWAY_PID" 2>/dev/null || true
        wait "$SWAY_PID" 2>/dev/null || true
    fi
    SWAY_PID=""
    return 0
}

# print_copy_figures LABEL COPY-COMMAND: the copy-to-notification figure of COPY_FIGURE_COPIES
# (default five) copies made with COPY-COMMAND TEXT (copy_to_notification comes from e2e-lib.sh).
print_copy_figures() {
    copy_to_notification "${COPY_FIGURE_COPIES:-5}" "$2"
    echo "FIGURE: copy to notification, $1: $COPY_FIGURE" \
        "(the monitor checks at each change the compositor announces, and every 750 ms; load average $(cut -d' ' -f1 /proc/loadavg))"
}
