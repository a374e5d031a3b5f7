#!/usr/bin/env bash
# End-to-end tests of the clipboard under X11: the real program under Xvfb with a private session
# bus, the fake notification server and the D-Bus tray (a fake panel reads the tray item's
# properties and chooses its menu items). Other programs (xclip, xsel) own the clipboard: large
# texts through INCR, an owner that never answers, a text over the size limit by far; Copy Safe's
# text is read back with xclip. Each check prints PASS or FAIL; the exit status is non-zero when
# any check failed.
#
# usage: tests/e2e/run-clipboard.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
e2e_begin "$1"
trap 'echo "run-clipboard.sh: a step failed unexpectedly at line $LINENO" >&2' ERR
start_session sni

DETECTED="Sensitive Data Detected"
TOO_LARGE="Clipboard Too Large"
KEY="AKIAIOSFODNN7EXAMPLE"
WAIT_SECONDS=8
# A tray item that answers within this while an owner never answers: Qt's own clipboard kept the
# GUI thread waiting 5 s per read. Generous for a loaded machine; the figures script measures it.
ANSWER_BOUND_MS=1500
TIMED_OUT_LINE="clipboard read timed out"

app_log() { cat "$ARTIFACTS/corvane-clipboard.log"; }
timed_out_lines() { app_log | grep -cF "$TIMED_OUT_LINE" || true; }
logged_timeout() { [ "$(timed_out_lines)" -ge 1 ]; }

# own_clipboard PROGRAM FILE: a foreground clipboard owner serving FILE; OWNER_PID is its PID.
OWNER_PID=""
own_clipboard() {
    case $1 in
    xclip) xclip -selection clipboard -quiet -i "$2" >/dev/null 2>&1 & ;;
    xsel) xsel --clipboard --input --nodetach <"$2" >/dev/null 2>&1 & ;;
    esac
    OWNER_PID=$!
    track "$OWNER_PID"
}

answers_within_bound() {
    local slowest
    slowest=$(sni_slowest_read 3000)
    echo "  slowest tray item answer over 3 s: ${slowest:-none} ms"
    [ -n "$slowest" ] && [ "$slowest" -le "$ANSWER_BOUND_MS" ]
}

echo "== start"
write_settings '{"first_run_completed": true}'
xsel --clipboard --clear 2>/dev/null || true
items=$(wc -l <"$SNI_ITEMS")
launch_app corvane-clipboard
require "the window shows" wait_until 30 main_window "$APP_PID" >/dev/null || exit 1
WINDOW=$(main_window "$APP_PID")
require "the tray item registers on the session bus" wait_until 10 sni_item_registered_since "$items" || exit 1
sleep 5 # start-up done: the idle figure
IDLE_KIB=$(vmrss_kib)

echo "== copies"
mark=$(notification_count)
copy_text "deploy with $KEY today"
check "a copied access key raises \"$DETECTED\"" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"
# 204800 units whose only secret is at the very end, from xsel, which sends it through INCR
# (409 600 bytes): found only when the whole text arrived.
{ head -c $((204800 - 21)) /dev/zero | tr '\0' x | sed 's/x/\xc3\xa9/g'; printf ' %s' "$KEY"; } >"$WORK/incr.txt"
mark=$(notification_count)
own_clipboard xsel "$WORK/incr.txt"
check "a 204800-unit text arrives whole through INCR (its secret at the end is found)" \
    wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"

echo "== an owner that never answers"
mark=$(notification_count)
require "an owner that never answers takes the clipboard" start_silent_owner
check "the read fails with \"$TIMED_OUT_LINE\"" wait_until "$WAIT_SECONDS" logged_timeout
check "the tray item answers within $ANSWER_BOUND_MS ms meanwhile" answers_within_bound
check "the lasting timeout is logged once" test "$(timed_out_lines)" -eq 1
copy_text "the next copy $KEY"
check "the next copy is detected" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED"
stop_pid "$SILENT_OWNER_PID"

echo "== a text over the size limit by far"
head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' x >"$WORK/huge.txt"
mark=$(notification_count)
own_clipboard xclip "$WORK/huge.txt"
check "a 100 MB text raises \"$TOO_LARGE\"" wait_until 20 notified_since "$mark" "$TOO_LARGE"
check "the tray item answers within $ANSWER_BOUND_MS ms with it on the clipboard" answers_within_bound
check "it is raised once" test "$(count_notifications_since "$mark" "$TOO_LARGE")" -eq 1
rss=$(vmrss_kib)
echo "  resident memory: idle $IDLE_KIB KiB, with 100 MB on the clipboard $rss KiB"
check "resident memory stays within 50 MiB of idle" test "$rss" -le $((IDLE_KIB + 50 * 1024))
rm -f "$WORK/huge.txt"

echo "== Copy Safe read back by another program"
# copy_safe TEXT EXPECTED: the review page's "Copy Safe" (pressed by its name through the
# accessibility tree) puts EXPECTED on the clipboard, byte for byte, and the main page follows.
# Waiting for the main page keeps the cases apart: while "Copied!" shows, the button has that name.
copy_safe() {
    local mark
    mark=$(notification_count)
    printf '%s' "$1" >"$WORK/review.txt"
    printf '%s' "$2" >"$WORK/expected.txt"
    own_clipboard xclip "$WORK/review.txt"
    wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" || { echo "  no detection"; return 1; }
    shows_page review || { echo "  no review page (the page shown: $(page_shown))"; return 1; }
    press_button "Copy Safe" || { echo "  no \"Copy Safe\" to press"; return 1; }
    wait_until "$WAIT_SECONDS" clipboard_size_is "$(wc -c <"$WORK/expected.txt")" ||
        { echo "  the clipboard holds $(timeout 5 xclip -selection clipboard -o | wc -c) bytes"; return 1; }
    timeout 10 xclip -selection clipboard -o >"$WORK/pasted.txt"
    cmp "$WORK/pasted.txt" "$WORK/expected.txt" || return 1
    shows_page main || { echo "  the main page did not follow"; return 1; }
}
check "a short sanitized text" copy_safe "deploy with $KEY today" "deploy with [REDACTED_AWS_KEY] today"
filler=$(awk 'BEGIN { while (length(s) < 200000) s = s "lorem ipsum dolor sit amet "; printf "%s", substr(s, 1, 200000) }')
check "a 200 KB sanitized text" copy_safe "$filler $KEY" "$filler [REDACTED_AWS_KEY]"

echo "== Quit while an owner never answers"
# A stopped xclip this time: it took the clipboard and was read, then stopped; "Scan Clipboard Now"
# forces a read of it, which waits on it.
printf 'never delivered %s' "$KEY" >"$WORK/stuck.txt"
own_clipboard xclip "$WORK/stuck.txt"
wait_until 5 clipboard_size_is "$(wc -c <"$WORK/stuck.txt")" || true
kill -STOP "$OWNER_PID" || true
sni_choose "Scan Clipboard Now" || true
sleep 0.5 # the forced read is under way
quit_at=$(now_ms)
check "\"Quit\" is chosen from the tray item's menu" sni_choose Quit
check "the program ends within 5 s" wait_until 5 app_stopped
echo "  Quit took $(($(now_ms) - quit_at)) ms"
kill -CONT "$OWNER_PID" 2>/dev/null || true

echo
if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "clipboard end-to-end: all checks passed"
else
    echo "clipboard end-to-end: $E2E_FAILURES check(s) failed; logs in $ARTIFACTS"
    exit 1
fi
