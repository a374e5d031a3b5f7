#!/usr/bin/env bash
# The pages over the real accessibility bridge: the program runs under Xvfb with Qt's AT-SPI
# bridge on (the AT-SPI bus starts from the private session bus) and pyatspi reads its tree as a
# screen reader would: the texts and headings of each page, the counters with their numbers, the
# status dot in words, the text fields named by their labels, the switch as a check box with its
# state, nothing of what is not shown, and the "Press" action of buttons, cards and the switch
# doing what a click does ("Copy Safe" copies). Each check prints PASS or FAIL.
#
# usage: tests/e2e/run-accessibility.sh <build-dir>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/e2e-lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is missing (scripts/setup installs it)"
    exit 77
fi
e2e_begin "$1"
start_session
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
WAIT_SECONDS=10
xsel --clipboard --clear 2>/dev/null || true

tree() { /usr/bin/python3 "$HERE/atspi-tree.py" "$APP_PID" flat 2>/dev/null; }
# node ROLE NAME: a node of that role and name is in the tree and showing.
node() { node_state "$1" "$2" showing; }
# node_state ROLE NAME STATE: ... and has STATE.
node_state() { tree | grep -F -- "$1|$2|" | grep -- "^$1|" | head -1 | cut -d'|' -f3 | tr ',' '\n' | grep -qx "$3"; }
no_node_named() { ! tree | cut -d'|' -f2 | grep -qxF "$1"; }
press() { /usr/bin/python3 "$HERE/atspi-tree.py" "$APP_PID" press "$@"; }

launch_app corvane-accessibility
require "the program appears among the accessible applications" \
    wait_until 30 node heading "Welcome to Corvane" || exit 1

echo "== setup page"
check "its texts are exposed" node label "Protect your sensitive data from accidental leaks"
check "the feature titles are headings" node heading "Smart Detection"
check "the switch is a check box named by its row, checked" node_state "check box" "Enable Protection" checked
press "Enable Protection" "check box"
check "its Press action switches it off, as a click does" wait_until "$WAIT_SECONDS" node label "Protection disabled"
check "and the check box reads unchecked" eval '! node_state "check box" "Enable Protection" checked'
press "Enable Protection" "check box"
check "and on again" wait_until "$WAIT_SECONDS" node_state "check box" "Enable Protection" checked
press "Get Started" "push button"
check "\"Get Started\" pressed opens the sign-in page" wait_until "$WAIT_SECONDS" node heading "Sign in to continue"

echo "== sign-in page"
check "the cards are buttons named by their titles" node "push button" "Connect with Code"
press "Connect with Code" "push button"
check "the code field is a text field named by its label" wait_until "$WAIT_SECONDS" node text "Connect code"
check "the other view's field is not in the tree" no_node_named "Email address"
if node_state "push button" "Connect" enabled; then
    echo "OBSERVED: the disabled \"Connect\" reads as enabled (Qt 6.4's Qt Quick items report no disabled state)"
fi
press "Back" "push button"
check "\"Back\" pressed returns to the choices" wait_until "$WAIT_SECONDS" node "push button" "Continue without signing in (local mode)"
press "Continue without signing in (local mode)" "push button"

echo "== main page"
check "the status heading is exposed" wait_until "$WAIT_SECONDS" node heading "Protection Active"
check "the status dot says its state in words" node label "Status: active"
check "each counter is read with its label and number" node label "Blocked: 0"
check "the section headings are headings" node heading "Session Statistics"
check "\"Resume\", shown only while paused, is not in the tree" no_node_named "Resume"
check "the header's back arrow, not shown here, is not in the tree" no_node_named "Back"
echo "FIGURE: main page: $(/usr/bin/python3 "$HERE/atspi-tree.py" "$APP_PID" counts)"

echo "== review page"
copy_text "deploy with AKIAIOSFODNN7EXAMPLE today"
check "the detection's heading is exposed" wait_until "$WAIT_SECONDS" node heading "Sensitive Data Detected"
check "the categories are exposed with their counts" node label "API Key / Token (1)"
check "the sanitized preview is exposed" node label "deploy with [REDACTED_AWS_KEY] today"
check "the details' severity is exposed" node label "CRITICAL"
check "the main page's controls are gone from the tree" no_node_named "Open Settings"
echo "FIGURE: review page: $(/usr/bin/python3 "$HERE/atspi-tree.py" "$APP_PID" counts)"
press "Copy Safe" "push button"
check "\"Copy Safe\" pressed puts the sanitized text on the clipboard" \
    wait_until "$WAIT_SECONDS" clipboard_holds "[REDACTED_AWS_KEY]"
check "and the main page follows, counting it" wait_until "$WAIT_SECONDS" node label "Sanitized: 1"
copy_text "second AKIAI44QH8DHBEXAMPLE"
check "a second detection opens the review page" wait_until "$WAIT_SECONDS" node heading "Sensitive Data Detected"
press "Keep Original" "push button"
check "\"Keep Original\" pressed returns to the main page" wait_until "$WAIT_SECONDS" node heading "Protection Active"
check "leaving the clipboard as it was" clipboard_holds "second AKIAI44QH8DHBEXAMPLE"

stop_pid "$APP_PID"
echo
if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "accessibility: all checks passed"
else
    echo "accessibility: $E2E_FAILURES check(s) failed"
    exit 1
fi
