#!/usr/bin/env bash
# End-to-end tests of the real program: `corvane` runs under Xvfb with a private session bus, a
# fake notification server and an XEmbed tray (trayer); the scenarios drive it from the outside
# with xdotool and xclip and read what it posted. Each check prints PASS or FAIL; the exit status
# is non-zero when any check failed. Screenshots go to <build-dir>/e2e-artifacts/.
#
# usage: tests/e2e/run-e2e.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
e2e_begin "$1"
start_session

ACCESS_KEY_TEXT="AKIAIOSFODNN7EXAMPLE"
SECOND_ACCESS_KEY_TEXT="deploy key AKIAI44QH8DHBEXAMPLE"
EMAIL_TEXT="write to jane.doe@example.com"
DETECTED="Sensitive Data Detected"
FOUND_ONE="Found 1 sensitive item(s) in clipboard"
TOO_LARGE="Clipboard Too Large"
TOO_LARGE_BODY="Clipboard content exceeds 200KB limit, skipping scan"
# Long enough for several 750 ms clipboard checks: the time a "nothing happens" check watches.
QUIET_SECONDS=2.5
# How long a check waits for something that should follow; generous, since ctest may run other
# tests beside this one. figures.sh measures how long it really takes.
WAIT_SECONDS=5

# The colour at the top left of the window tells the pages apart: the review page's header band
# (red when severe) or the slate header bar of the main page.
REVIEW_SEVERE="#FEF2F2"
MAIN_HEADER="#0B363D"
REDACTED_KEY="[REDACTED_AWS_KEY]"

# Starts the program and waits for its window; fails when the window never shows.
launch_and_find_window() {
    launch_app "$1"
    wait_until 30 main_window "$APP_PID" >/dev/null || return 1
    WINDOW=$(main_window "$APP_PID")
    wait_until 10 window_mapped "$WINDOW"
}

close_window() {
    "$BIN/corvane-e2e-close-request" "$WINDOW" && wait_until 5 window_unmapped "$WINDOW"
}

centred_at_420x720() {
    local root_w root_h w h x y
    read -r root_w root_h < <(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
    w=$(window_field "$WINDOW" Width)
    h=$(window_field "$WINDOW" Height)
    x=$(window_field "$WINDOW" 'Absolute upper-left X')
    y=$(window_field "$WINDOW" 'Absolute upper-left Y')
    echo "  window ${w}x${h} at $x,$y on a ${root_w}x${root_h} screen"
    [ "$w" -eq 420 ] && [ "$h" -eq 720 ] &&
        [ $((2 * x + w - root_w)) -ge -1 ] && [ $((2 * x + w - root_w)) -le 1 ] &&
        [ $((2 * y + h - root_h)) -ge -1 ] && [ $((2 * y + h - root_h)) -le 1 ]
}

minimum_size_hint() {
    xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q 'program specified minimum size: 380 by 600'
}

menu_screenshot() {
    open_tray_menu || return 1
    local menu geometry
    menu=$(tray_menu_window)
    geometry=$(xwininfo -id "$menu" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}')
    echo "  tray menu $geometry"
    import -window root "$ARTIFACTS/tray-menu-screen.png"
    convert "$ARTIFACTS/tray-menu-screen.png" -crop "$geometry" +repage "$ARTIFACTS/tray-menu.png"
    xdotool key Escape
    wait_until 5 tray_menu_closed
}

window_screenshot() { import -window "$WINDOW" "$ARTIFACTS/$1.png"; }


# (1) A first start: the window centred at its size with its minimum, the tray icon and its menu.
scenario_fresh_start() {
    echo "== fresh start"
    require "the window \"Corvane\" shows at start" launch_and_find_window corvane-fresh-start || return 0
    check "the window is 420x720 and centred" centred_at_420x720
    check "the window asks for a minimum of 380x600" minimum_size_hint
    check "the tray icon is embedded in the tray" wait_until 10 tray_icon_present
    sleep 1 # let the first page finish drawing before the picture
    window_screenshot window-first-run
    check "a right click opens the tray menu (screenshot kept)" menu_screenshot
    check "Quit ends the program with status 0" quit_from_tray
}

# (2) With the first run completed, a copied access key raises the notification and the window.
scenario_detection() {
    echo "== detection of a copied access key"
    write_settings '{"first_run_completed": true}'
    xsel --clipboard --clear 2>/dev/null || true
    require "the window shows at start" launch_and_find_window corvane-running || return 1
    sleep 1
    check "closing the window hides it" close_window
    check "the program keeps running with its window hidden" app_running
    local mark
    mark=$(notification_count)
    copy_text "$ACCESS_KEY_TEXT"
    check "a notification \"$DETECTED\" / \"$FOUND_ONE\" follows the copy" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
    check "it is posted once" test "$(count_notifications_since "$mark" "$DETECTED")" -eq 1
    check "it carries the program's name" \
        test "$(notifications_since "$mark" | grep -cF '"app_name":"Corvane"')" -eq 1
    check "the window is shown and has the focus" wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    sleep 0.5
    window_screenshot window-detection
}

# (2b) The review page, driven from the keyboard: "Copy Safe" puts the sanitized text on the
# clipboard and returns to the main page; "Until resumed" holds detection back until "Resume" on
# the main page.
scenario_review_page() {
    echo "== the review page"
    check "the detection shows its review page with the severe header" \
        wait_until "$WAIT_SECONDS" showing_page "$REVIEW_SEVERE"
    press_keys Tab Tab space # the back arrow, then "Copy Safe"
    check "\"Copy Safe\" puts the sanitized text on the clipboard" \
        wait_until "$WAIT_SECONDS" clipboard_holds "$REDACTED_KEY"
    check "the access key is no longer on the clipboard" clipboard_lacks "$ACCESS_KEY_TEXT"
    check "the main page follows" wait_until "$WAIT_SECONDS" showing_page "$MAIN_HEADER"
    sleep 1
    window_screenshot window-main-after-copy-safe
    copy_text "$SECOND_ACCESS_KEY_TEXT"
    check "a new detection opens the review page" wait_until "$WAIT_SECONDS" showing_page "$REVIEW_SEVERE"
    press_keys Tab Tab Tab Tab Tab Tab space # ... "5 min", "1 hour", "Until resumed"
    check "\"Until resumed\" returns to the main page" wait_until "$WAIT_SECONDS" showing_page "$MAIN_HEADER"
    local mark
    mark=$(notification_count)
    copy_text "$ACCESS_KEY_TEXT"
    check "while paused from the review page, a copied access key raises nothing" nothing_posted_since "$mark"
    window_screenshot window-main-paused
    press_keys Tab Tab space # the gear, then "Resume"
    check "\"Resume\" on the main page scans the text copied during the pause" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
    check "and its review page opens" wait_until "$WAIT_SECONDS" showing_page "$REVIEW_SEVERE"
}

# (2c) The detection notification's actions, chosen through the notification server (which emits
# ActivationToken and ActionInvoked as on a click): each detection replaces the last one's
# notification; "Copy Safe" does what the page's button does; the default action brings the
# hidden window forward on the review page.
# notification_field MARK FIELD: FIELD (a number, or a JSON array/string) of the first detection
# notification after the first MARK lines.
notification_field() {
    notifications_since "$1" | grep -F "\"summary\":\"$DETECTED\"" | head -1 |
        python3 -c 'import json, sys; v = json.loads(sys.stdin.read())[sys.argv[1]]; print(v if isinstance(v, (int, str)) else json.dumps(v))' "$2"
}
invoke_action() {
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
        org.freedesktop.Notifications.InvokeAction "uint32:$1" "string:$2" "string:${3:-}" >/dev/null
}
scenario_notification_actions() {
    echo "== the notification's actions"
    local mark first second
    press_keys Escape # leaves the review page left open by (2b), as the back arrow does
    check "Escape leaves the review page" wait_until "$WAIT_SECONDS" showing_page "$MAIN_HEADER"
    mark=$(notification_count)
    copy_text "first $ACCESS_KEY_TEXT"
    require "a detection is notified" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" || return 1
    first=$(notification_field "$mark" id)
    check "it offers its default action and \"Copy Safe\"" \
        test "$(notification_field "$mark" actions)" = '["default", "Review", "copy-safe", "Copy Safe"]'
    check "it carries the program's own icon" test "$(notification_field "$mark" app_icon)" = corvane
    wait_until "$WAIT_SECONDS" showing_page "$REVIEW_SEVERE" || true
    mark=$(notification_count)
    copy_text "second $SECOND_ACCESS_KEY_TEXT"
    require "a second detection is notified" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" || return 1
    second=$(notification_field "$mark" replaces_id)
    check "the second detection's notification replaces the first" test "$second" = "$first"
    sleep 0.5
    invoke_action "$first" copy-safe
    check "its \"Copy Safe\" puts the sanitized text on the clipboard" \
        wait_until "$WAIT_SECONDS" clipboard_holds "$REDACTED_KEY"
    check "the copied key is no longer on the clipboard" clipboard_lacks "AKIAI44QH8DHBEXAMPLE"
    check "and the main page follows, as after the page's button" \
        wait_until "$WAIT_SECONDS" showing_page "$MAIN_HEADER"
    mark=$(notification_count)
    copy_text "third $ACCESS_KEY_TEXT"
    require "a third detection is notified" wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" || return 1
    check "it too replaces the last one" test "$(notification_field "$mark" replaces_id)" = "$first"
    check "the detection brings the window forward with the focus" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    check "closing the window hides it" close_window
    invoke_action "$first" default "e2e-token"
    check "the default action brings the window forward with the focus" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    check "on the review page" wait_until "$WAIT_SECONDS" showing_page "$REVIEW_SEVERE"
    press_keys Escape
    check "Escape returns to the main page" wait_until "$WAIT_SECONDS" showing_page "$MAIN_HEADER"
}

# (3) An e-mail address alone is no reason to interrupt: no notification, the window stays hidden.
scenario_email_only() {
    echo "== an e-mail address alone"
    check "closing the window hides it" close_window
    local mark
    mark=$(notification_count)
    copy_text "$EMAIL_TEXT"
    check "no notification is posted" nothing_posted_since "$mark"
    check "the hidden window stays hidden" window_unmapped "$WINDOW"
}

# (4) Pausing from the tray stops detection; resuming and "Scan Clipboard Now" scan again.
scenario_pause_and_scan() {
    echo "== pause, resume and scan from the tray"
    local mark
    check "\"Pause for 5 min\" is chosen" choose_tray_item "$TRAY_PAUSE_5MIN"
    mark=$(notification_count)
    copy_text "$SECOND_ACCESS_KEY_TEXT"
    check "while paused, a copied access key raises nothing" nothing_posted_since "$mark"
    check "\"Pause Protection\" is chosen" choose_tray_item "$TRAY_PAUSE"
    check "after resuming, the text copied during the pause is scanned" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
    mark=$(notification_count)
    check "\"Scan Clipboard Now\" is chosen" choose_tray_item "$TRAY_SCAN"
    check "the same text is scanned again and notified again" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$DETECTED" "$FOUND_ONE"
}

# (5) Closing hides; "Open Dashboard" and a left click show the window again.
scenario_hide_and_show() {
    echo "== hide and show"
    check "closing the window hides it" close_window
    check "the tray icon stays" tray_icon_present
    check "\"Open Dashboard\" is chosen" choose_tray_item "$TRAY_SHOW"
    check "\"Open Dashboard\" shows and focuses the window" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    check "closing the window hides it again" close_window
    click_tray 1
    check "a left click on the tray icon shows and focuses the window" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    check "a left click opens no menu" tray_menu_closed
    check "closing the window hides it again" close_window
    check "\"Settings\" is chosen" choose_tray_item "$TRAY_SETTINGS"
    check "\"Settings\" shows and focuses the window" wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    sleep 0.5
    window_screenshot window-settings
    check "Quit ends the program with status 0" quit_from_tray
}

# (6) One code unit over the limit: one "Clipboard Too Large", no scan. At the limit: scanned.
scenario_too_large() {
    echo "== a text over the size limit"
    xsel --clipboard --clear 2>/dev/null || true
    require "the window shows at start" launch_and_find_window corvane-limits || return 1
    local mark
    head -c 204800 /dev/zero | tr '\0' x >"$WORK/at-limit.txt"
    head -c 204801 /dev/zero | tr '\0' x >"$WORK/over-limit.txt"
    mark=$(notification_count)
    copy_file "$WORK/at-limit.txt"
    check "a text of exactly 204800 units is scanned without a notification" nothing_posted_since "$mark"
    copy_file "$WORK/over-limit.txt"
    check "a text of 204801 units raises \"$TOO_LARGE\"" \
        wait_until "$WAIT_SECONDS" notified_since "$mark" "$TOO_LARGE" "$TOO_LARGE_BODY"
    sleep "$QUIET_SECONDS"
    check "it is raised once" test "$(count_notifications_since "$mark" "$TOO_LARGE")" -eq 1
    check "nothing else is posted" test "$(notification_count)" -eq $((mark + 1))
}

# (7) A second launch brings the running program's window forward and exits with status 0.
scenario_second_launch() {
    echo "== second launch"
    check "closing the window hides it" close_window
    local status=0
    timeout 30 "$BIN/corvane" >"$ARTIFACTS/corvane-second-launch.log" 2>&1 || status=$?
    check "the second launch exits with status 0" test "$status" -eq 0
    check "the first program's window is shown and focused" \
        wait_until "$WAIT_SECONDS" window_shown_and_focused "$WINDOW"
    check "the first program runs on" app_running
    check "Quit ends the program with status 0" quit_from_tray
}

scenario_fresh_start
if scenario_detection; then
    scenario_review_page
    scenario_notification_actions
    scenario_email_only
    scenario_pause_and_scan
    scenario_hide_and_show
fi
if app_running; then stop_pid "$APP_PID"; fi
if scenario_too_large; then
    scenario_second_launch
fi

echo
if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "end-to-end: all checks passed"
else
    echo "end-to-end: $E2E_FAILURES check(s) failed; logs and screenshots in $ARTIFACTS"
    exit 1
fi
