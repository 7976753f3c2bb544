#!/usr/bin/env bash
# Times keyline-check against wc -l on the same files, read from the page cache, and
# prints the median of each command over several runs and its ratio to wc -l's median.
# The commands run side by side: each round runs every one of them once, so a machine
# that slows down slows all of them alike. It reports; it never fails on time.
#
#   bash bench/batch_speed.sh [BUILD_DIR] [LINES] [RUNS]
# BUILD_DIR defaults to build-default (cmake --preset default && cmake --build --preset default).
#
# Runs, each against wc -l:
#   all-passing file, --quiet, pinned to one CPU, to two CPUs, and on every allowed CPU
#   half-failing file, every line reported as text to a regular file
#   all-passing file, --format json to /dev/null
#   data parts (the same keylines without their check characters), --compute to /dev/null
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
passing=$work/passing.txt
half=$work/half.txt
data=$work/data.txt
"$generator" "$lines" "$scheme" 20240601 all > "$passing"
"$generator" "$lines" "$scheme" 20240601 half > "$half"
cut -c1-15 "$passing" > "$data"
cat "$passing" "$half" "$data" > /dev/null  # into the page cache

# The CPUs this shell may run on, one number a line.
allowed_cpus() {
  local list part
  list=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
  for part in ${list//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
mapfile -t cpus < <(allowed_cpus)
one_cpu=${cpus[0]}
two_cpus=""
[ "${#cpus[@]}" -ge 2 ] && two_cpus="${cpus[0]},${cpus[1]}"
pin() { if command -v taskset > /dev/null; then echo "taskset -c $1 "; fi; }

echo "$lines keylines of 16 characters ($(( $(stat -c %s "$passing") / 1000000 )) MB), scheme $scheme," \
     "${#cpus[@]} CPUs allowed, median of $runs runs"

# Name and command of each measurement; wc -l on the same file stands beside each. A
# command may have a step before it that is not timed.
names=() commands=() baselines=() preparations=()
add() { names+=("$1"); commands+=("$2"); baselines+=("$3"); preparations+=("${4:-:}"); }
count_passing="wc -l $passing > /dev/null"
count_half="wc -l $half > /dev/null"
count_data="wc -l $data > /dev/null"
add "wc -l (all-passing file)" "$count_passing" ""
add "wc -l (half-failing file)" "$count_half" ""
add "wc -l (data parts)" "$count_data" ""
add "--quiet, 1 CPU" "$(pin "$one_cpu")$tool --quiet -s $scheme $passing > /dev/null 2>&1" "$count_passing"
if [ -n "$two_cpus" ]; then
  add "--quiet, 2 CPUs" "$(pin "$two_cpus")$tool --quiet -s $scheme $passing > /dev/null 2>&1" "$count_passing"
fi
add "--quiet, all ${#cpus[@]} CPUs" "$tool --quiet -s $scheme $passing > /dev/null 2>&1" "$count_passing"
# The last run's report is removed first: truncating a file of some hundred megabytes as
# the shell opens it would be timed with the tool.
add "half failing, report to a file" "$tool -s $scheme $half > $work/report.txt 2>&1 || true" "$count_half" \
    "rm -f $work/report.txt"
add "--format json" "$tool --format json -s $scheme $passing > /dev/null 2>&1" "$count_passing"
add "--compute" "$tool --compute -s $scheme $data > /dev/null 2>&1" "$count_data"

for ((i = 0; i < ${#commands[@]}; i++)); do eval "${commands[i]}"; done  # a warm-up round
for ((run = 0; run < runs; run++)); do
  for ((i = 0; i < ${#commands[@]}; i++)); do
    eval "${preparations[i]}"
    start=$(date +%s%N)
    eval "${commands[i]}"
    end=$(date +%s%N)
    echo "$i $((end - start))" >> "$work/times"
  done
done

median_of() {
  awk -v i="$1" '$1 == i { print $2 }' "$work/times" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A median_of_command
for ((i = 0; i < ${#commands[@]}; i++)); do median_of_command[${commands[i]}]=$(median_of "$i"); done
for ((i = 0; i < ${#commands[@]}; i++)); do
  median=${median_of_command[${commands[i]}]}
  if [ -z "${baselines[i]}" ]; then
    awk -v name="${names[i]}" -v m="$median" 'BEGIN { printf "%-34s median %7.3f s\n", name, m / 1e9 }'
  else
    awk -v name="${names[i]}" -v m="$median" -v base="${median_of_command[${baselines[i]}]}" -v lines="$lines" \
      'BEGIN { printf "%-34s median %7.3f s  %5.1f ns/line  ratio to wc -l %5.2fx\n", name, m / 1e9, m / lines,
               m / base }'
  fi
done
