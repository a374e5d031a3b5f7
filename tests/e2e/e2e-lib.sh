# shellcheck shell=bash
# Shared pieces of the end-to-end scripts, sourced by run-e2e.sh and figures.sh after
# `set -euo pipefail`: an isolated desktop session (temporary home and XDG directories, Xvfb, a
# private session bus, the fake notification server, an XEmbed tray) and helpers that drive the
# real program in it with xdotool and xclip. Every background process is recorded by PID and
# stopped by PID in e2e_cleanup, never by name.

E2E_PIDS=()        # background processes started here, stopped in reverse order
XVFB_PID=""
BUS_PID=""
APP_PID=""         # the program under test, while it runs
NOTIFY_LOG=""      # one JSON line per Notify the program sent
E2E_FAILURES=0

# now_ms and wait_until, shared with the Wayland sessions.
# shellcheck source=tests/e2e/wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# e2e_init BUILD-DIR: checks the binaries, creates the temporary session directories.
e2e_init() {
    BUILD=$(cd "$1" && pwd)
    BIN="$BUILD/bin"
    ARTIFACTS="$BUILD/e2e-artifacts"
    local tool
    for tool in corvane corvane-fake-notifications corvane-e2e-close-request; do
        [ -x "$BIN/$tool" ] || { echo "missing $BIN/$tool: build the project first" >&2; return 1; }
    done
    mkdir -p "$ARTIFACTS"
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e.XXXXXX")
    export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
    export XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    # The program must talk to this X server and this bus, whatever the caller's session says.
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_QUICK_BACKEND SESSION_MANAGER
    SETTINGS_FILE="$XDG_DATA_HOME/com.quellbar.desktop/quellbar.json"
    NOTIFY_LOG="$WORK/notifications.jsonl"
    : >"$NOTIFY_LOG"
}

# e2e_begin BUILD-DIR: e2e_init, with e2e_cleanup on exit and an interrupt ending the run.
e2e_begin() {
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    e2e_init "$1"
}

# Always succeeds, so the EXIT trap runs to its end and leaves nothing behind.
e2e_cleanup() {
    local i pid
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    E2E_PIDS=()
    if [ -n "$BUS_PID" ]; then kill "$BUS_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    BUS_PID="" XVFB_PID=""
    if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then
        cp "$NOTIFY_LOG" "$ARTIFACTS/notifications.jsonl" 2>/dev/null || true
        rm -rf "$WORK" || true
    fi
    return 0
}

track() { E2E_PIDS+=("$1"); }

# stop_pid PID: stops one process we started and forgets it.
stop_pid() {
    local pid=$1 kept=() p
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for p in "${E2E_PIDS[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
    E2E_PIDS=("${kept[@]}")
    return 0
}

start_xvfb() {
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local display
    read -r display <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display"
}

start_session_bus() {
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    export DBUS_SESSION_BUS_ADDRESS
    BUS_PID=$(echo "$out" | sed -n 2p)
}

bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# start_bus_service NAME LOG COMMAND...: starts COMMAND in the background (its errors to LOG) and
# waits until it owns NAME on the session bus.
start_bus_service() {
    local name=$1 log=$2
    shift 2
    "$@" 2>"$log" &
    track $!
    wait_until 10 bus_name_owned "$name"
}

start_fake_notifications() {
    start_bus_service org.freedesktop.Notifications "$WORK/fake-notifications.log" \
        "$BIN/corvane-fake-notifications" "$NOTIFY_LOG"
}

# The XEmbed tray panel, top right; its window is named "panel".
panel_window() { xwininfo -root -children 2>/dev/null | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}'; }
panel_present() { [ -n "$(panel_window)" ]; }

# On a loaded machine trayer has now and then not mapped its panel within the wait: try again
# rather than fail the run.
start_trayer() {
    local attempt pid
    for attempt in 1 2 3; do
        trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
            --transparent false --tint 0x0b363d >"$WORK/trayer.log" 2>&1 &
        pid=$!
        track "$pid"
        wait_until 10 panel_present && return 0
        echo "trayer showed no panel within 10 s (attempt $attempt): $(tail -n 3 "$WORK/trayer.log")" >&2
        stop_pid "$pid"
    done
    return 1
}

# start_services TRAY: what a desktop runs beside its display: the session bus, the fake
# notification server and a tray, "trayer" (XEmbed, on the X display), "sni" (the D-Bus tray host
# below) or "none".
start_services() {
    start_session_bus || { echo "the session bus did not start" >&2; return 1; }
    start_fake_notifications || { echo "the fake notification server did not start" >&2; return 1; }
    case $1 in
    trayer) start_trayer || { echo "trayer did not start" >&2; return 1; } ;;
    sni) start_sni_host || { echo "the tray host did not start" >&2; return 1; } ;;
    none) ;;
    *) echo "start_services: no tray named $1" >&2; return 1 ;;
    esac
}

# start_session [TRAY]: the whole isolated desktop the program runs in: Xvfb and the services, with
# trayer unless TRAY names another.
start_session() {
    start_xvfb || { echo "Xvfb did not start" >&2; return 1; }
    start_services "${1:-trayer}"
}

# launch_app LOG-NAME: starts the program (CORVANE when set, else the build's) in the background;
# APP_PID is its PID.
launch_app() {
    "${CORVANE:-$BIN/corvane}" >"$ARTIFACTS/$1.log" 2>&1 &
    APP_PID=$!
    track "$APP_PID"
}

app_running() { [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; }
app_stopped() { ! app_running; }

# main_window PID: the id of the program's top-level window titled "Corvane": not a popup menu,
# and not the tray icon's window before the tray has embedded it.
main_window() {
    local pid=$1 id
    for id in $(xwininfo -root -children 2>/dev/null | awk '/ "Corvane": \(/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: no' || continue
        # The tray icon's window is typed _KDE_NET_WM_WINDOW_TYPE_OVERRIDE first.
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$' || continue
        xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" || continue
        echo "$id"
        return 0
    done
    return 1
}

# window_field ID FIELD: one line of xwininfo, e.g. "Width", "Map State", "Absolute upper-left X".
window_field() { xwininfo -id "$1" 2>/dev/null | sed -n "s/^ *$2: *//p"; }
window_mapped() { [ "$(window_field "$1" 'Map State')" = IsViewable ]; }
window_unmapped() { [ "$(window_field "$1" 'Map State')" = IsUnMapped ]; }
# The focused window, as X reports it (there is no window manager, so Qt sets the input focus).
window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
window_shown_and_focused() { window_mapped "$1" && window_focused "$1"; }

# The program's icon, embedded in the panel: prints "X Y W H" of the icon window.
tray_icon_geometry() {
    local panel
    panel=$(panel_window) || return 1
    [ -n "$panel" ] || return 1
    xwininfo -tree -id "$panel" 2>/dev/null | awk '
        / \(".*" ".*"\) / {
            split($(NF-1), size, /[x+]/); split($NF, at, /\+/);
            print at[2], at[3], size[1], size[2]; found = 1; exit
        }
        END { exit !found }'
}

tray_icon_present() { tray_icon_geometry >/dev/null; }

# click_tray BUTTON: clicks the middle of the tray icon (1 = left, 3 = right).
click_tray() {
    local x y w h
    read -r x y w h < <(tray_icon_geometry)
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}

# The open tray menu: a mapped override-redirect window of the program.
tray_menu_window() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '/^ *0x/ {print $1}'); do
        local info
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        grep -q 'Map State: IsViewable' <<<"$info" || continue
        xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $APP_PID\$" || continue
        echo "$id"
        return 0
    done
    return 1
}
tray_menu_open() { tray_menu_window >/dev/null; }
tray_menu_closed() { ! tray_menu_open; }

open_tray_menu() {
    click_tray 3
    wait_until 5 tray_menu_open || return 1
    # The popup shows before it has grabbed the keyboard; keys sent in between are lost (seen on a
    # loaded machine), so give it a moment.
    sleep 0.3
}

# choose_tray_item POSITION: opens the menu and chooses the item at POSITION (1 = "Open Dashboard"
# ... 7 = "Quit") with the keyboard, as a user without a mouse would.
choose_tray_item() {
    local keys=() i
    open_tray_menu || return 1
    if [ "$1" -eq 7 ]; then
        keys=(Up) # wraps to the last item
    else
        for ((i = 0; i < $1; i++)); do keys+=(Down); done
    fi
    xdotool key "${keys[@]}" Return
    wait_until 5 tray_menu_closed
}
# shellcheck disable=SC2034 # used by the scripts that source this file
TRAY_SHOW=1 TRAY_SCAN=2 TRAY_PAUSE=3 TRAY_PAUSE_5MIN=4 TRAY_PAUSE_1HR=5 TRAY_SETTINGS=6 TRAY_QUIT=7

# copy_text TEXT / copy_file FILE: puts text on the CLIPBOARD through a foreground xclip that
# serves it until another owner takes over (so its PID is ours to stop).
copy_file() {
    xclip -selection clipboard -quiet -i "$1" >/dev/null 2>&1 &
    track $!
    local expected
    expected=$(wc -c <"$1")
    wait_until 5 clipboard_size_is "$expected"
}
copy_text() {
    local file="$WORK/copied.$RANDOM.txt"
    printf '%s' "$1" >"$file"
    copy_file "$file"
}
clipboard_size_is() { [ "$(timeout 5 xclip -selection clipboard -o 2>/dev/null | wc -c)" = "$1" ]; }
clipboard_holds() { timeout 5 xclip -selection clipboard -o 2>/dev/null | grep -qF -- "$1"; }
clipboard_lacks() { ! clipboard_holds "$1"; }

# The program's main window, for the scripts that look at its pixels or send it keys.
WINDOW=""
# pixel_at X Y: the colour of one pixel of WINDOW, as #RRGGBB.
pixel_at() { import -window "$WINDOW" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pixel_is() { [ "$(pixel_at "$1" "$2")" = "$3" ]; }
# Each page's header has its own colour.
showing_page() { pixel_is 5 5 "$1"; }
# Keys go to the focused window: Tab walks the page's controls in order, space presses a button or
# a switch, Return in a text field submits it.
press_keys() { xdotool key --delay 150 "$@"; }
vmrss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }

notification_count() { wc -l <"$NOTIFY_LOG"; }
# notifications_since MARK: the JSON lines after the first MARK ones.
notifications_since() { tail -n +$(($1 + 1)) "$NOTIFY_LOG"; }
# count_notifications_since MARK SUMMARY [BODY]: the lines are compact JSON written by Qt (keys
# sorted, no spaces), and the texts we look for need no escaping, so fixed strings find them.
count_notifications_since() {
    local body='"body":'
    [ -z "${3:-}" ] || body="\"body\":\"$3\""
    notifications_since "$1" | grep -F "\"summary\":\"$2\"" | grep -cF "$body" || true
}
notified_since() { [ "$(count_notifications_since "$@")" -ge 1 ]; }
# nothing_posted_since COUNT: no notification has come after the first COUNT over QUIET_SECONDS (the
# script sets it).
nothing_posted_since() {
    sleep "$QUIET_SECONDS"
    [ "$(notification_count)" -eq "$1" ]
}

# copy_to_notification COPIES COPY-COMMAND: copies COPIES distinct access keys, one at a time, with
# COPY-COMMAND TEXT, each timed from the copy to the moment the notification server received the
# program's notification; sets COPY_FIGURE to "min A ms, median B ms, max C ms over N copies" (a
# variable, not output, so the copying programs it starts stay tracked by this shell). Where the
# clipboard connection announces changes the program checks at once; elsewhere it checks every
# 750 ms, and single values spread over that interval. Measures, never judges: a test does not
# assert speed.
COPY_FIGURE=""
copy_to_notification() {
    local copies=$1 copier=$2 i mark copied received latencies=() sorted
    for ((i = 1; i <= copies; i++)); do
        mark=$(notification_count)
        copied=$(now_ms)
        "$copier" "copy $i AKIA$(printf '%016d' "$i")"
        if ! wait_until 10 notified_since "$mark" "Sensitive Data Detected"; then
            echo "copy $i: no notification" >&2
            continue
        fi
        received=$(notifications_since "$mark" | sed -n 's/.*"received_at_ms":\([0-9]*\).*/\1/p' | head -1)
        latencies+=($((received - copied)))
        sleep 0.3
    done
    if [ "${#latencies[@]}" -eq 0 ]; then
        COPY_FIGURE="no notification at all"
        return 0
    fi
    sorted=$(printf '%s\n' "${latencies[@]}" | sort -n)
    printf -v COPY_FIGURE 'min %d ms, median %d ms, max %d ms over %d copies' \
        "$(head -1 <<<"$sorted")" "$(sed -n "$(((${#latencies[@]} + 1) / 2))p" <<<"$sorted")" \
        "$(tail -1 <<<"$sorted")" "${#latencies[@]}"
}

write_settings() {
    mkdir -p "$(dirname "$SETTINGS_FILE")"
    printf '%s\n' "$1" >"$SETTINGS_FILE"
}

# Scenario bookkeeping: every check prints one PASS or FAIL line. `check` goes on after a
# failure; `require` returns it, for a step the rest of a scenario cannot do without.
require() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        return 0
    fi
    echo "FAIL: $what"
    E2E_FAILURES=$((E2E_FAILURES + 1))
    return 1
}
check() { require "$@" || true; }

# Quit from the tray and expect exit status 0.
quit_from_tray() {
    choose_tray_item "$TRAY_QUIT" || return 1
    local status=0
    wait_until 15 app_stopped || return 1
    wait "$APP_PID" || status=$?
    stop_pid "$APP_PID"
    APP_PID=""
    [ "$status" -eq 0 ]
}

# The D-Bus tray instead of trayer: a watcher that must own its name before the program starts.
# The program's tray item then answers property reads and menu clicks over the session bus.
SNI_ITEMS=""
start_sni_host() {
    SNI_ITEMS="$WORK/sni-items.txt"
    : >"$SNI_ITEMS"
    start_bus_service org.kde.StatusNotifierWatcher "$WORK/sni-host.log" "$BIN/corvane-e2e-sni-host" watch "$SNI_ITEMS"
}
# The bus name of the last tray item that registered (the program under test, once it runs).
sni_item() { tail -n 1 "$SNI_ITEMS" | cut -d' ' -f1; }
sni_item_registered_since() { [ "$(wc -l <"$SNI_ITEMS")" -gt "$1" ]; }
# sni_slowest_read MS: reads the tray item's Title over and over for MS ms; prints the slowest in ms.
sni_slowest_read() { "$BIN/corvane-e2e-sni-host" probe "$(sni_item)" "$1" | sed -n 's/.* slowest_ms \([0-9]*\)$/\1/p'; }
sni_choose() { "$BIN/corvane-e2e-sni-host" click "$(sni_item)" "$1"; }

# start_silent_owner: a clipboard owner that never answers (it reads none of its requests), as a
# stopped program would; SILENT_OWNER_PID is its PID.
SILENT_OWNER_PID=""
start_silent_owner() {
    local ready="$WORK/silent-owner.$RANDOM"
    "$BIN/corvane-e2e-silent-owner" >"$ready" 2>&1 &
    SILENT_OWNER_PID=$!
    track "$SILENT_OWNER_PID"
    wait_until 5 grep -q owner "$ready"
}
