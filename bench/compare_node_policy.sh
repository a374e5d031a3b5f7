#!/usr/bin/env bash
# Compares corvane-scan with node's RegExp on workspace policies of custom rules (bench/policies.js)
# over the realistic corpus texts.
#
#   bench/compare_node_policy.sh [-b BUILD_DIR] [-n REPEAT] [-t NODE_TIMEOUT_S] [-s "SIZES"] [-S SEED] [TEXT...]
#
# For every policy size (default "30 140 220") it runs one `corvane-scan --policy P --repeat N
# --stats --format json` over all the texts (one detector kept for all of them) and one node process
# per text with the same rules (under NODE_TIMEOUT_S, default 120), and prints a row per text:
#   units     the text's length in UTF-16 code units
#   ours_us   corvane-scan's median of REPEAT scans
#   node_us   node's median of REPEAT runs of every rule (matchAll, flags "gi")
#   ratio     node_us / ours_us (above 1: we are faster)
#   matches   ours/node total match counts ("=" when they agree); ours are those of the last scan
# and then a line per size: the policy's compile time (corvane-scan's compile line) and the medians
# over the texts of ours_us, node_us and ratio. TEXT names corpus texts (corvane-textgen --list);
# the default is every realistic one (prose_50k and the 204 800-unit texts).
# Runnable by hand; not a test. Needs node on PATH and a build with corvane-scan and corvane-textgen.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${BUILD_DIR:-$here/../build}"
repeat=11
node_timeout=120
sizes="30 140 220"
seed=19
while getopts "b:n:t:s:S:h" opt; do
    case "$opt" in
    b) build_dir="$OPTARG" ;;
    n) repeat="$OPTARG" ;;
    t) node_timeout="$OPTARG" ;;
    s) sizes="$OPTARG" ;;
    S) seed="$OPTARG" ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

textgen="$build_dir/bin/corvane-textgen"
scan="$build_dir/bin/corvane-scan"
for tool in "$textgen" "$scan"; do
    [ -x "$tool" ] || { echo "compare_node_policy: $tool is missing; build first" >&2; exit 1; }
done
command -v node >/dev/null || { echo "compare_node_policy: node is missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

names=("$@")
if ((${#names[@]} == 0)); then
    mapfile -t names < <("$textgen" --list | awk -F'\t' '$2 == "realistic" && $4 == "utf8" { print $1 }')
fi
files=()
for name in "${names[@]}"; do
    "$textgen" "$name" >"$work/$name.txt" || { echo "compare_node_policy: no text $name" >&2; exit 1; }
    files+=("$work/$name.txt")
done

# Total matches per input of corvane-scan's JSON lines: "path<TAB>count".
count_matches='
const lines = require("fs").readFileSync(0, "utf8").split("\n").filter(Boolean);
for (const line of lines) {
    const r = JSON.parse(line);
    console.log(r.path + "\t" + r.detections.reduce((n, d) => n + d.matches.length, 0));
}'

row_format='%6s %-14s %7s %10s %10s %7s  %s\n'
summaries=()
printf "$row_format" rules text units ours_us node_us ratio matches
for size in $sizes; do
    policy="$work/policy-$size.json"
    node "$here/policies.js" --rules "$size" --seed "$seed" --out "$policy" || exit 1

    "$scan" --policy "$policy" --repeat "$repeat" --stats --format json "${files[@]}" >"$work/ours.json" 2>"$work/ours.stats"
    compile_us="$(awk -F'\t' '$1 == "compile" { print $3 }' "$work/ours.stats")"
    node -e "$count_matches" <"$work/ours.json" >"$work/ours.counts"

    ours_list=()
    node_list=()
    ratio_list=()
    for file in "${files[@]}"; do
        name="$(basename "$file" .txt)"
        read -r units ours < <(awk -F'\t' -v f="$file" '$1 == f { print $2, $3 }' "$work/ours.stats")
        our_matches="$(awk -F'\t' -v f="$file" '$1 == f { print $2 }' "$work/ours.counts")"
        # one node process per text, so that a text node takes too long over loses only its own row
        timeout "$node_timeout" node "$here/node_policy_scan.js" --policy "$policy" --repeat "$repeat" \
            --budget-ms $((node_timeout * 1000 / 2)) "$file" >"$work/node.tsv"
        node_rc=$?
        node_us=""
        read -r _ _ node_us _ _ node_matches _ <"$work/node.tsv"
        if [ -z "${node_us:-}" ]; then
            node_label="$([ "$node_rc" -eq 124 ] && echo ">${node_timeout}s" || echo error)"
            printf "$row_format" "$size" "$name" "$units" "$ours" "$node_label" - "$our_matches/?"
            continue
        fi
        ratio="$(awk -v n="$node_us" -v o="$ours" 'BEGIN { o = (o > 0 ? o : 1); printf("%.1f", n / o) }')"
        if [ "$node_matches" = "$our_matches" ]; then
            match_label="= $our_matches"
        else
            match_label="$our_matches/$node_matches"
        fi
        printf "$row_format" "$size" "$name" "$units" "$ours" "$node_us" "$ratio" "$match_label"
        ours_list+=("$ours")
        node_list+=("$node_us")
        ratio_list+=("$ratio")
    done
    med() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    summaries+=("$(printf '%6s %11s %14s %14s %12s' "$size" "$compile_us" "$(med "${ours_list[@]}")" \
        "$(med "${node_list[@]}")" "$(med "${ratio_list[@]}")")")
done

echo
printf '%6s %11s %14s %14s %12s\n' rules compile_us median_ours_us median_node_us median_ratio
printf '%s\n' "${summaries[@]}"
