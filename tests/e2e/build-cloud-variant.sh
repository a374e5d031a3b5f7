#!/usr/bin/env bash
# Builds the program a second time for the first-run end-to-end test: the same sources, configured
# in a build tree of their own with the cloud service and the web site at ORIGIN (the test's fake
# service), and only the `corvane` target. Nothing is shared with the main build tree; after the
# first time the build is incremental. Prints how long the configure and the build took.
#
# usage: tests/e2e/build-cloud-variant.sh <source-dir> <build-dir> <origin> [cmake arguments...]
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: $0 <source-dir> <build-dir> <origin> [cmake arguments...]" >&2; exit 2; }
source_dir=$1 build_dir=$2 origin=$3
shift 3

now_ms() { date +%s%3N; }

started=$(now_ms)
cmake -S "$source_dir" -B "$build_dir" "$@" \
    -DAPI_BASE_URL="$origin" -DWEBSITE_URL="$origin" -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
configured=$(now_ms)
cmake --build "$build_dir" --target corvane -j "$(nproc)"
built=$(now_ms)

echo "program built against $origin: $build_dir/bin/corvane"
printf 'configure %.1f s, build %.1f s\n' "$(((configured - started) / 100))e-1" "$(((built - configured) / 100))e-1"
