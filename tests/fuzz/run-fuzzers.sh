#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD_DIR (configured with -DENABLE_FUZZING=ON, as scripts/sanitize
# does) for SECONDS each, from its seed corpus in the tree (copied: the tree's corpus is left as it
# is), and prints each one's executions per second and the coverage it reached (libFuzzer's `cov`,
# the code edges covered, and `ft`, its features). New inputs stay in OUT_DIR/<name>/ for review; an
# input that crashes lands in OUT_DIR/crash-<name>-*. Figures only: nothing here fails on a number.
#   usage: tests/fuzz/run-fuzzers.sh BUILD_DIR [SECONDS (default 60)] [OUT_DIR]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [SECONDS] [OUT_DIR]" >&2; exit 2; }
build_dir=$(realpath -- "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath -m -- "${3:-$build_dir/fuzz-runs}")
mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$here/../sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
printf '%-17s %10s %12s %8s %8s  %s\n' target seconds 'exec/s' cov ft result
for corpus in "$here"/corpus/*/; do
    name=$(basename "$corpus")
    fuzzer="$build_dir/bin/$name-fuzzer"
    [ -x "$fuzzer" ] || { echo "$name: $fuzzer is missing (configure with -DENABLE_FUZZING=ON)" >&2; exit 1; }
    work="$out/$name"
    mkdir -p "$work"
    extra=()
    [ "$name" != regex ] || extra=(-max_len=512 "-dict=$here/regex.dict")
    log="$out/$name.log"
    result=ok
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/crash-$name-" "${extra[@]}" \
        "$work" "$corpus" >"$log" 2>&1 || { result="FAILED (see $log)"; status=1; }
    execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    printf '%-17s %10s %12s %8s %8s  %s\n' "$name" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$status"
