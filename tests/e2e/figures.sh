#!/usr/bin/env bash
# Figures of the real program in the end-to-end session (Xvfb, private bus, fake notification
# server, XEmbed tray): time from launch to the window shown, resident memory with the window shown
# and idle, CPU time over a minute of idle monitoring with an unchanged clipboard (window shown on
# the main page, then hidden), and the time from a copy to its notification. It prints figures; it asserts nothing about them.
#
# usage: tests/e2e/figures.sh <build-dir> [idle-seconds (default 60)] [copies (default 10)]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [idle-seconds] [copies]" >&2; exit 2; }
IDLE_SECONDS=${2:-60}
COPIES=${3:-10}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM
e2e_init "$1"
start_session
write_settings '{"first_run_completed": true}'
xsel --clipboard --clear 2>/dev/null || true

window_of_app_mapped() {
    local id
    id=$(main_window "$APP_PID") && window_mapped "$id"
}
vmrss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)

# idle_cpu LABEL: the program's CPU time over IDLE_SECONDS, printed with LABEL.
idle_cpu() {
    local before after cpu_ms
    before=$(cpu_ticks)
    sleep "$IDLE_SECONDS"
    after=$(cpu_ticks)
    cpu_ms=$(((after - before) * 1000 / hz))
    printf 'CPU time over %d s idle%s: %d ms (%s%% of one core)\n' "$IDLE_SECONDS" "$1" "$cpu_ms" \
        "$(awk -v c="$cpu_ms" -v s="$IDLE_SECONDS" 'BEGIN {printf "%.2f", c / (s * 10)}')"
}

start=$(now_ms)
launch_app corvane-figures
wait_until 60 window_of_app_mapped || { echo "the window never showed" >&2; exit 1; }
shown=$(now_ms)
printf 'launch to window shown:        %d ms\n' $((shown - start))

sleep 5 # start-up work done, first page drawn
printf 'resident memory, window idle:  %d KiB\n' "$(vmrss_kib)"

idle_cpu ", window shown"
printf 'resident memory after idling:  %d KiB\n' "$(vmrss_kib)"

# The same with the largest text the program scans left on the clipboard: every tick asks for it.
head -c 204800 /dev/zero | tr '\0' x >"$WORK/figures-large.txt"
copy_file "$WORK/figures-large.txt"
sleep 3 # scanned once; from now on unchanged
idle_cpu ", window shown, 200 KB text on the clipboard"

# Closed to the tray, as it spends most of its time: the window hidden, the page's animations off.
"$BIN/corvane-e2e-close-request" "$(main_window "$APP_PID")"
sleep 2
idle_cpu ", window hidden, 200 KB text on the clipboard"

# Copy-to-notification: the clipboard is checked every 750 ms, so single values spread over that
# interval; min, median and max of several copies show both ends.
latencies=()
for ((i = 1; i <= COPIES; i++)); do
    mark=$(notification_count)
    copied=$(now_ms)
    copy_text "copy $i AKIA$(printf '%016d' "$i")"
    if ! wait_until 10 notified_since "$mark" "Sensitive Data Detected"; then
        echo "copy $i: no notification" >&2
        continue
    fi
    received=$(notifications_since "$mark" | sed -n 's/.*"received_at_ms":\([0-9]*\).*/\1/p' | head -1)
    latencies+=($((received - copied)))
    sleep 0.3
done
if [ "${#latencies[@]}" -gt 0 ]; then
    sorted=$(printf '%s\n' "${latencies[@]}" | sort -n)
    printf 'copy to notification:          min %d ms, median %d ms, max %d ms over %d copies\n' \
        "$(head -1 <<<"$sorted")" "$(sed -n "$(((${#latencies[@]} + 1) / 2))p" <<<"$sorted")" \
        "$(tail -1 <<<"$sorted")" "${#latencies[@]}"
fi
printf 'resident memory at the end:    %d KiB\n' "$(vmrss_kib)"
