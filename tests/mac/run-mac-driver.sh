#!/usr/bin/env bash
# Runs the macOS driver against a private GNUstep pasteboard server: its own home (defaults) and
# temporary directory (where GNUstep keeps its local port names), so parallel runs and other
# programs' servers do not meet. Stops the server by its PID.
#   usage: run-mac-driver.sh DRIVER
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: run-mac-driver.sh DRIVER" >&2; exit 2; }
driver="$1"

work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$server" ] && wait "$server" 2>/dev/null
  rm -rf "$work"
  return 0
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/tmp"
# GNUstep takes its temporary directory from TEMP or TMP, not TMPDIR.
export HOME="$work/home" TMPDIR="$work/tmp" TEMP="$work/tmp" TMP="$work/tmp" GNUSTEP_USER_ROOT="$work/home/GNUstep"
unset DISPLAY WAYLAND_DISPLAY

gpbs --no-fork >"$work/gpbs.log" 2>&1 &
server=$!
# The server is ready once it has registered its name (a file under the temporary directory).
for _ in $(seq 1 100); do
  find "$TMPDIR" -path '*/names/*' -type f 2>/dev/null | grep -q . && break
  kill -0 "$server" 2>/dev/null || { echo "gpbs ended:" >&2; cat "$work/gpbs.log" >&2; exit 1; }
  sleep 0.1
done

started=$(date +%s%N)
"$driver"
status=$?
echo "driver: $(( ($(date +%s%N) - started) / 1000000 )) ms, status $status"
exit "$status"
