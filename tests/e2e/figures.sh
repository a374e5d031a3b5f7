#!/usr/bin/env bash
# Figures of the real program in the end-to-end session (Xvfb, private bus, fake notification
# server, XEmbed tray): time from launch to the window shown and to the main page drawn (medians
# of several launches), resident and anonymous memory with the window shown and idle, CPU time
# over a minute of idle monitoring with an unchanged clipboard (window shown on the main page, then hidden), the time from a copy to
# its notification, and memory after a soak: many scans of varied 200 KB texts, every tenth with an
# access key, whose review page is opened and left. It prints figures; it asserts nothing about them.
#
# usage: tests/e2e/figures.sh <build-dir> [idle-seconds (default 60)] [copies (default 10)]
#                             [soak scans (default 1000; 0 skips the soak)] [launches (default 5)]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -ge 1 ] || { echo "usage: $0 <build-dir> [idle-seconds] [copies]" >&2; exit 2; }
IDLE_SECONDS=${2:-60}
COPIES=${3:-10}
SOAK_SCANS=${4:-1000}
LAUNCHES=${5:-5}
e2e_begin "$1"
accessibility_off
start_session
write_settings '{"first_run_completed": true}'
xsel --clipboard --clear 2>/dev/null || true

window_of_app_mapped() {
    local id
    id=$(main_window "$APP_PID") && window_mapped "$id"
}
memory() { awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} END {printf "%d KiB resident, %d KiB anonymous", r, a}' "/proc/$APP_PID/status"; }
# The time the program's threads have spent on a processor, in nanoseconds: the scheduler's own
# account (the clock-tick counts of /proc/PID/stat are too coarse for a program that mostly sleeps).
# A thread that ended in between takes its time with it; the program's threads live as long as it.
cpu_ns() { cat /proc/"$APP_PID"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d", ns}'; }
# Wake-ups of the main thread (which runs the timers and draws): its context switches.
wakeups() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$APP_PID/status"; }

# idle_cpu LABEL: the program's CPU time over IDLE_SECONDS, printed with LABEL.
idle_cpu() {
    local before after woken
    before=$(cpu_ns)
    woken=$(wakeups)
    sleep "$IDLE_SECONDS"
    after=$(cpu_ns)
    woken=$(($(wakeups) - woken))
    printf 'CPU time over %d s idle%s: %s ms (%s%% of one core), %d main-thread context switches\n' "$IDLE_SECONDS" "$1" \
        "$(awk -v n=$((after - before)) 'BEGIN {printf "%.1f", n / 1e6}')" \
        "$(awk -v n=$((after - before)) -v s="$IDLE_SECONDS" 'BEGIN {printf "%.3f", n / (s * 1e7)}')" "$woken"
}
load() { awk '{printf "load average %s %s %s", $1, $2, $3}' /proc/loadavg; }

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Launch to window, several times: each launch is ended before the next one starts.
printf 'at the start:                  %s\n' "$(load)"
# The main page is drawn when the header's colour is at (5, 5); a mapped window may still be blank.
MAIN_PAGE_PIXEL=(5 5 0B363D)
launch_times=() drawn_times=()
for ((i = 1; i <= LAUNCHES; i++)); do
    start=$(now_ms)
    launch_app corvane-figures-launch
    wait_until 60 window_of_app_mapped || { echo "the window never showed" >&2; exit 1; }
    launch_times+=($(($(now_ms) - start)))
    "$BIN/corvane-e2e-wait-for-pixel" "$(main_window "$APP_PID")" "${MAIN_PAGE_PIXEL[@]}" 60000 ||
        { echo "the main page was never drawn" >&2; exit 1; }
    drawn_times+=($(($(now_ms) - start)))
    stop_pid "$APP_PID"
done
printf 'launch to window shown:        median %d ms of %d launches (%s)\n' \
    "$(printf '%s\n' "${launch_times[@]}" | median)" "$LAUNCHES" "${launch_times[*]}"
printf 'launch to main page drawn:     median %d ms of %d launches (%s)\n' \
    "$(printf '%s\n' "${drawn_times[@]}" | median)" "$LAUNCHES" "${drawn_times[*]}"

launch_app corvane-figures
wait_until 60 window_of_app_mapped || { echo "the window never showed" >&2; exit 1; }
sleep 5 # start-up work done, first page drawn
printf 'memory, window idle:           %s\n' "$(memory)"

idle_cpu ", window shown"
printf 'memory after idling:           %s\n' "$(memory)"

# The same with the largest text the program scans left on the clipboard: every tick asks for it.
head -c 204800 /dev/zero | tr '\0' x >"$WORK/figures-large.txt"
copy_file "$WORK/figures-large.txt"
sleep 3 # scanned once; from now on unchanged
idle_cpu ", window shown, 200 KB text on the clipboard"

# Closed to the tray, as it spends most of its time: the window hidden, the page's animations off.
"$BIN/corvane-e2e-close-request" "$(main_window "$APP_PID")"
sleep 2
idle_cpu ", window hidden, 200 KB text on the clipboard"

copy_to_notification "$COPIES" copy_text
printf 'copy to notification:          %s\n' "$COPY_FIGURE"
printf 'memory after the copies:       %s\n' "$(memory)"

[ "$SOAK_SCANS" -gt 0 ] || { printf 'at the end:                    %s\n' "$(load)"; exit 0; }
# The soak: varied 200 KB texts (random letters and digits in words, so every scan differs and the
# detector's prefilters see a realistic mix); every tenth holds an access key, which opens the
# review page; the back arrow (Tab, space) returns to the main page.
on_main_page() {
    local WINDOW
    WINDOW=$(main_window "$APP_PID")
    showing_page "#0B363D"
}
# A second launch brings the window forward (and gives way).
timeout 30 "$BIN/corvane" >/dev/null 2>&1 || true
sleep 1
on_main_page || xdotool key --delay 100 Tab space # back from the last copy's review page
wait_until 10 on_main_page || echo "the main page did not show before the soak" >&2
before_soak=$(memory)
reviews=0 missed=0
soak_start=$(now_ms)
for ((i = 1; i <= SOAK_SCANS; i++)); do
    text="$WORK/soak.txt"
    head -c 150000 /dev/urandom | base64 -w 64 | tr '+/' ' .' >"$text" # 203125 characters
    if ((i % 10 == 0)); then
        printf ' key AKIA%016d' "$i" >>"$text"
        mark=$(notification_count)
        copy_file "$text"
        if wait_until 10 notified_since "$mark" "Sensitive Data Detected"; then
            sleep 0.3
            xdotool key --delay 100 Tab space
            wait_until 5 on_main_page && reviews=$((reviews + 1)) || missed=$((missed + 1))
        else
            missed=$((missed + 1))
        fi
    else
        copy_file "$text"
        sleep 0.8 # one clipboard check apart
    fi
    # Stop the xclip processes of earlier copies: the newest owner serves the clipboard.
    if ((${#E2E_PIDS[@]} > 8)); then stop_pid "${E2E_PIDS[3]}"; fi
done
printf 'soak: %d texts in %d s, %d review pages opened and left (%d missed)\n' "$SOAK_SCANS" \
    $((($(now_ms) - soak_start) / 1000)) "$reviews" "$missed"
printf 'memory before the soak:        %s\n' "$before_soak"
printf 'memory right after the soak:   %s\n' "$(memory)"
sleep 30
printf 'memory 30 s after the soak:    %s\n' "$(memory)"
printf 'at the end:                    %s\n' "$(load)"
