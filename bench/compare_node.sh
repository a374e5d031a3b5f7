#!/usr/bin/env bash
# Compares our scan time with node's RegExp running the same 29 catalogue rows over the same texts.
#
#   bench/compare_node.sh [-b BUILD_DIR] [-n REPEAT] [-t NODE_TIMEOUT_S] [-k KIND] [TEXT...]
#
# For every corpus text (or the named ones; -k keeps one kind: realistic, adversarial, hostile) it
# writes the text to a file with corvane-textgen and prints one row:
#   units        the text's length in UTF-16 code units
#   ours_us      median of REPEAT scans by `corvane-scan --repeat N --stats` (default rules, one kept
#                detector for all scans); texts with lone surrogates cannot travel as UTF-8, so for them
#                (marked *) it is corvane-textgen's median of the same scan
#   ours_max_us  the slowest of REPEAT scans, timed by corvane-textgen
#   node_us      node's median for the 29 rows (matchAll) over the same text, in the same run; node
#                runs under a timeout and prints ">Ns" when even its first run does not finish
#   ratio        node_us / ours_us
#   matches      ours/node total match counts ("=" when they agree): a quick check that both sides
#                ran the same patterns over the same text
#   cpu_ratio    the same ratio on CPU time (our scanning thread against node's process): on a busy
#                machine wall-clock times swing, CPU times much less
# Runnable by hand; not a test. Needs node on PATH and a build with corvane-scan and corvane-textgen.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${BUILD_DIR:-$here/../build}"
repeat=11
node_timeout=60
kind=""
while getopts "b:n:t:k:h" opt; do
    case "$opt" in
    b) build_dir="$OPTARG" ;;
    n) repeat="$OPTARG" ;;
    t) node_timeout="$OPTARG" ;;
    k) kind="$OPTARG" ;;
    *) sed -n '2,24p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

textgen="$build_dir/bin/corvane-textgen"
scan="$build_dir/bin/corvane-scan"
for tool in "$textgen" "$scan"; do
    [ -x "$tool" ] || { echo "compare_node: $tool is missing; build first" >&2; exit 1; }
done
command -v node >/dev/null || { echo "compare_node: node is missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$textgen" --rows >"$work/rows.json"
"$textgen" --list >"$work/list.tsv"

wanted=("$@")
row_format='%-26s %-11s %7s %10s %11s %12s %9s %9s  %s\n'
printf "$row_format" text kind units ours_us ours_max_us node_us ratio cpu_ratio matches
while IFS=$'\t' read -r name text_kind units encoding _target _summary; do
    if ((${#wanted[@]})); then
        keep=0
        for w in "${wanted[@]}"; do [ "$w" = "$name" ] && keep=1; done
        ((keep)) || continue
    fi
    [ -n "$kind" ] && [ "$kind" != "$text_kind" ] && continue

    file="$work/$name.txt"
    hex_flag=()
    if [ "$encoding" = hex ]; then
        hex_flag=(--hex)
    fi
    "$textgen" "${hex_flag[@]}" "$name" >"$file"

    # ours: median from corvane-scan (its --stats line goes to stderr), max from corvane-textgen
    read -r _ _ tg_median tg_max our_matches our_cpu < <("$textgen" --time "$repeat" "$name")
    if [ "$encoding" = hex ]; then
        ours="$tg_median"
        ours_label="${tg_median}*"
    else
        ours="$("$scan" --repeat "$repeat" --stats --format text "$file" 2>&1 >/dev/null | tail -n 1 | cut -f3)"
        ours_label="$ours"
    fi

    node_out="$(timeout "$node_timeout" node "$here/node_scan.js" --rows "$work/rows.json" "${hex_flag[@]}" \
        --repeat "$repeat" --budget-ms $((node_timeout * 1000 / 2)) "$file")"
    node_rc=$?
    if [ "$node_rc" -eq 124 ]; then
        node_label=">${node_timeout}s"
        ratio="$(awk -v t="$node_timeout" -v o="$ours" 'BEGIN { o = (o > 0 ? o : 1); printf(">%.0f", t * 1e6 / o) }')"
        cpu_ratio="-"
        match_label="$our_matches/?"
    elif [ "$node_rc" -ne 0 ]; then
        node_label="error"
        ratio="-"
        cpu_ratio="-"
        match_label="$our_matches/?"
    else
        read -r node_median _node_max _node_runs node_matches node_cpu <<<"$node_out"
        node_label="$node_median"
        ratio="$(awk -v n="$node_median" -v o="$ours" 'BEGIN { o = (o > 0 ? o : 1); printf("%.1f", n / o) }')"
        cpu_ratio="$(awk -v n="$node_cpu" -v o="$our_cpu" 'BEGIN { o = (o > 0 ? o : 1); printf("%.1f", n / o) }')"
        if [ "$node_matches" = "$our_matches" ]; then
            match_label="= $our_matches"
        else
            match_label="$our_matches/$node_matches"
        fi
    fi
    printf "$row_format" "$name" "$text_kind" "$units" "$ours_label" "$tg_max" "$node_label" "$ratio" "$cpu_ratio" \
        "$match_label"
    rm -f "$file"
done <"$work/list.tsv"
