#!/usr/bin/env bash
# The Debian package, made by CPack from a built tree and checked with the real tools: its control
# data and dependencies (dpkg-deb --info: the shared libraries computed by dpkg-shlibdeps), its files
# (dpkg-deb --contents), whether apt could install it here (simulated), lintian (no errors; its other
# remarks are printed), and the programs unpacked into a temporary root (dpkg-deb -x), started from
# there: corvane-scan on a text, and corvane under Xvfb in the session of the end-to-end tests, up to
# its window and Quit.
#
# usage: tests/packaging/run-package-test.sh <build-dir> <project-version>
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/e2e-lib.sh
. "$HERE/../e2e/e2e-lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 <build-dir> <project-version>" >&2; exit 2; }
VERSION=$2
e2e_begin "$1"

OUT="$WORK/package"
ROOT="$WORK/root"
mkdir -p "$OUT" "$ROOT"
DEB="$OUT/corvane_${VERSION}_amd64.deb"

echo "== cpack -G DEB"
start=$(now_ms)
require "cpack makes corvane_${VERSION}_amd64.deb" \
    cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$OUT" >"$ARTIFACTS/cpack.log" 2>&1 || {
    tail -n 30 "$ARTIFACTS/cpack.log"
    exit 1
}
echo "  made in $(($(now_ms) - start)) ms, $(stat -c %s "$DEB") bytes"
require "the package file is there" test -f "$DEB" || exit 1

echo "== dpkg-deb --info"
INFO=$(dpkg-deb --info "$DEB")
echo "$INFO" | sed 's/^/  /'
field() { dpkg-deb --field "$DEB" "$1"; }
check "Package: corvane" test "$(field Package)" = corvane
check "Version: $VERSION, the project's" test "$(field Version)" = "$VERSION"
check "Architecture: amd64" test "$(field Architecture)" = amd64
depends=$(field Depends)
# Computed from the binaries: the libraries they link, each with the lowest version it needs.
for library in libc6 libstdc++6 libpcre2-16-0 libqt6core6 libqt6gui6 libqt6widgets6 libqt6qml6 libqt6quick6 \
    libqt6network6 libqt6dbus6 libqt6svg6; do
    check "Depends names $library with a version" grep -qE "(^|, )${library//+/\\+} \(>= [^)]+\)" <<<"$depends"
done
depends_on() { grep -qE "(^|, )$1( \(|,|$)" <<<"$depends"; }

# What `apt install ./corvane_<version>_amd64.deb` would do here, without changing the machine.
apt_would_install() {
    apt-get --simulate install "$DEB" >"$WORK/apt.out" 2>&1 && grep -q '^Inst corvane ' "$WORK/apt.out"
}
check "apt-get --simulate install ./$(basename "$DEB") resolves every dependency" apt_would_install

echo "== dpkg-deb --contents"
CONTENTS=$(dpkg-deb --contents "$DEB")
echo "$CONTENTS" | awk '{print "  " $1, $2, $NF}'
# "MODE ./PATH": the file is in the package with that mode, owned by root.
has_file() {
    awk -v mode="$1" -v path="$2" '$1 == mode && $2 == "root/root" && $NF == path {found = 1} END {exit !found}' \
        <<<"$CONTENTS"
}
for file in ./usr/bin/corvane ./usr/bin/corvane-scan; do
    check "$file, executable" has_file -rwxr-xr-x "$file"
done
for file in ./usr/share/applications/corvane.desktop ./usr/share/icons/hicolor/scalable/apps/corvane.svg \
    ./usr/share/icons/hicolor/48x48/apps/corvane.png ./usr/share/icons/hicolor/256x256/apps/corvane.png \
    ./usr/share/doc/corvane/copyright ./usr/share/doc/corvane/changelog.gz \
    ./usr/share/man/man1/corvane.1.gz ./usr/share/man/man1/corvane-scan.1.gz; do
    check "$file" has_file -rw-r--r-- "$file"
done
check "nothing outside /usr" test -z "$(awk '$NF !~ /^\.\/(usr\/.*)?$/' <<<"$CONTENTS")"

echo "== lintian"
LINTIAN_OUT="$ARTIFACTS/lintian.txt"
lintian --info --pedantic --display-experimental --tag-display-limit 0 "$DEB" >"$LINTIAN_OUT" 2>&1 || true
grep -E '^[EWIPX]: ' "$LINTIAN_OUT" | sed 's/^/  /' || echo "  (no remarks)"
check "lintian reports no errors" test "$(grep -c '^E: ' "$LINTIAN_OUT")" -eq 0

echo "== unpacked with dpkg-deb -x"
dpkg-deb -x "$DEB" "$ROOT"
# desktop-file-validate's "hint" lines are suggestions, not faults.
valid_entry() { desktop-file-validate "$1" >"$WORK/validate.out" 2>&1 && ! grep -qE ': (error|warning): ' "$WORK/validate.out"; }
check "the desktop entry passes desktop-file-validate" valid_entry "$ROOT/usr/share/applications/corvane.desktop"
for program in corvane corvane-scan; do
    check "$program: every library it needs is found" bash -c "! ldd '$ROOT/usr/bin/$program' | grep -q 'not found'"
    check "$program: no run path into the build tree" bash -c "! readelf -d '$ROOT/usr/bin/$program' | grep -qE 'R(UN)?PATH'"
done
scan_status=0
printf 'key AKIAIOSFODNN7EXAMPLE\n' | "$ROOT/usr/bin/corvane-scan" >"$WORK/scan.out" 2>&1 || scan_status=$?
check "corvane-scan finds an access key (status 1)" test "$scan_status" -eq 1
check "corvane --bogus is a usage error" bash -c "'$ROOT/usr/bin/corvane' --bogus 2>/dev/null; test \$? -eq 2"

start_session
write_settings '{"first_run_completed": true}'
# The import trace names every QML module the pages load from the system.
QML_IMPORT_TRACE=1 "$ROOT/usr/bin/corvane" >"$ARTIFACTS/corvane-unpacked.log" 2>&1 &
APP_PID=$!
track "$APP_PID"
window_shows() {
    local id
    id=$(main_window "$APP_PID") && window_mapped "$id"
}
check "the unpacked corvane starts and shows its window" wait_until 30 window_shows
check "it is the unpacked program that runs" test "$(readlink "/proc/$APP_PID/exe")" = "$ROOT/usr/bin/corvane"
check "its tray icon appears" wait_until 10 tray_icon_present
# Loaded at run time, the QML modules are out of dpkg-shlibdeps' sight: Depends must name each.
modules=$(grep -o '/usr/lib/[^ "]*/qt6/qml/[^ "]*/qmldir' "$ARTIFACTS/corvane-unpacked.log" | sort -u)
check "the pages loaded QML modules from the system" test -n "$modules"
for qmldir in $modules; do
    module_package=$(dpkg -S "$qmldir" | cut -d: -f1)
    check "Depends names $module_package, whose $(dirname "${qmldir#*/qml/}") the pages load" depends_on "$module_package"
done
check "Quit ends it with status 0" quit_from_tray

if [ "$E2E_FAILURES" -gt 0 ]; then
    echo "$E2E_FAILURES check(s) failed"
    exit 1
fi
echo "all checks passed"
