#!/usr/bin/env bash
# Times keyline-check --quiet on a seeded file of keylines (half of them passing) against
# wc -l on the same file, both reading from the page cache, and prints the median of each
# over several runs and their ratio. It reports; it never fails on time.
#
#   bash bench/batch_speed.sh [BUILD_DIR] [LINES] [RUNS]
# BUILD_DIR defaults to build-default (cmake --preset default && cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-default}
lines=${2:-10000000}
runs=${3:-9}
scheme=mod10

tool=$build/keyline-check
generator=$build/bench/generate_keylines
for program in "$tool" "$generator"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/keylines.txt
"$generator" "$lines" "$scheme" > "$data"
cat "$data" > /dev/null  # into the page cache
echo "$(wc -l < "$data") keylines, $(( $(stat -c %s "$data") / 1000000 )) MB, scheme $scheme, $runs runs each"

# The summary line and the exit status 1 (half the lines fail) are expected.
check_command="$tool --quiet --scheme $scheme $data > /dev/null 2>&1 || true"
count_command="wc -l $data > /dev/null"

median_of() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if command -v hyperfine > /dev/null; then
  hyperfine --warmup 2 --runs "$runs" --export-json "$work/times.json" \
    --command-name wc "$count_command" --command-name keyline-check "$check_command" > /dev/null
  # One "median" per command, in seconds, in command order.
  mapfile -t medians < <(grep -o '"median": *[0-9.e+-]*' "$work/times.json" | sed 's/.*: *//' |
                         awk '{ printf "%.6f\n", $1 }')
  count_median=${medians[0]}
  check_median=${medians[1]}
else
  time_runs() {
    local command=$1
    eval "$command"  # a warm-up run
    for ((run = 0; run < runs; run++)); do
      local start end
      start=$(date +%s%N)
      eval "$command"
      end=$(date +%s%N)
      awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
    done | median_of
  }
  count_median=$(time_runs "$count_command")
  check_median=$(time_runs "$check_command")
fi

awk -v wc="$count_median" -v check="$check_median" -v lines="$lines" 'BEGIN {
  printf "wc -l                  median %.3f s\n", wc
  printf "keyline-check --quiet  median %.3f s  (%.1f ns per keyline)\n", check, check * 1e9 / lines
  printf "ratio                  %.1f\n", check / wc
}'
