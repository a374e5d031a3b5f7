#!/usr/bin/env bash
# Clipboard figures of the real program under X11 (Xvfb, private bus, fake notification server, the
# D-Bus tray read by a fake panel): the GUI thread's CPU time per 750 ms tick with an unchanged
# 204800-unit text on the clipboard, the slowest answer of the tray item while the clipboard's owner
# never answers, CPU and resident memory with a 100 MB text on the clipboard, and the time from a
# copy to its notification. It prints figures; it asserts nothing about them.
#
# usage: tests/e2e/clipboard-figures.sh <build-dir> [program (default <build-dir>/bin/corvane)]
# The helpers come from <build-dir>; the program may be another build's, to compare two versions.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [program]" >&2; exit 2; }
e2e_begin "$1"
accessibility_off
CORVANE=${2:-$BIN/corvane}
start_session sni
write_settings '{"first_run_completed": true}'
xsel --clipboard --clear 2>/dev/null || true
hz=$(getconf CLK_TCK)
MEASURE_SECONDS=30
COPIES=10

process_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
# The main thread is the GUI thread; its task id is the process id. Its time on a CPU, in ns.
gui_thread_ns() { awk '{print $1}' "/proc/$APP_PID/task/$APP_PID/schedstat"; }
# gui_thread_per_tick LABEL: the GUI thread's CPU time over MEASURE_SECONDS, per 750 ms tick.
gui_thread_per_tick() {
    local before after
    before=$(gui_thread_ns)
    sleep "$MEASURE_SECONDS"
    after=$(gui_thread_ns)
    awk -v ns=$((after - before)) -v s="$MEASURE_SECONDS" -v label="$1" 'BEGIN {
        ms = ns / 1e6; printf "GUI thread, %-34s %.0f ms over %d s = %.3f ms per 750 ms tick\n", label ":", ms, s, ms / (s / 0.75) }'
}
owner() {
    xclip -selection clipboard -quiet -i "$1" >/dev/null 2>&1 &
    OWNER_PID=$!
    track "$OWNER_PID"
}

echo "program: $CORVANE"
items=$(wc -l <"$SNI_ITEMS")
launch_app corvane-clipboard-figures
wait_until 60 main_window "$APP_PID" >/dev/null || { echo "the window never showed" >&2; exit 1; }
wait_until 10 sni_item_registered_since "$items" || { echo "the tray item never registered" >&2; exit 1; }
"$BIN/corvane-e2e-close-request" "$(main_window "$APP_PID")" # to the tray, as it mostly runs
sleep 5
printf 'resident memory, idle in the tray:            %d KiB\n' "$(vmrss_kib)"

# The GUI thread's own work in the tray (timers, the tray, the monitor's tick), first with a short
# text, then with the longest text the program scans, both unchanged.
printf 'short' >"$WORK/short.txt"
owner "$WORK/short.txt"
sleep 3
gui_thread_per_tick "unchanged 5-unit text"
head -c 204800 /dev/zero | tr '\0' x >"$WORK/limit.txt"
owner "$WORK/limit.txt"
sleep 3 # read and scanned once; unchanged from now on
gui_thread_per_tick "unchanged 204800-unit text"

start_silent_owner
sleep 1
printf 'slowest tray item answer, owner never answers: %s ms (reads of its Title over 10 s)\n' "$(sni_slowest_read 10000)"

head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' x >"$WORK/huge.txt"
owner "$WORK/huge.txt"
sleep 10 # reported as too large by now
before=$(process_ticks)
sleep "$MEASURE_SECONDS"
after=$(process_ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$MEASURE_SECONDS" 'BEGIN {
    ms = t * 1000 / hz; printf "CPU with 100 MB on the clipboard:             %.0f ms over %d s (%.1f%% of one core)\n", ms, s, ms / (s * 10) }'
printf 'resident memory with 100 MB on the clipboard: %d KiB\n' "$(vmrss_kib)"
printf 'slowest tray item answer, 100 MB:             %s ms (over 5 s)\n' "$(sni_slowest_read 5000)"
rm -f "$WORK/huge.txt"

copy_from_owner() { printf '%s' "$1" >"$WORK/copy.txt"; owner "$WORK/copy.txt"; }
copy_to_notification "$COPIES" copy_from_owner
printf 'copy to notification:                         %s\n' "$COPY_FIGURE"
