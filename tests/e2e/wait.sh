# shellcheck shell=bash
# Waiting on a condition in the end-to-end scripts, sourced by e2e-lib.sh and wayland-session.sh.

now_ms() { date +%s%3N; }

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds; fails on the deadline.
wait_until() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
