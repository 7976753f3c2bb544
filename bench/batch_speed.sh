#!/usr/bin/env bash
# Times keyline-check against wc -l on the same input, read from the page cache, and
# prints for each mode the median time over several rounds, wc -l's median under the same
# pinning, their ratio and the goal for that ratio. A ratio over its goal is reported as
# such; the script never fails on time. Beside them it times bench/fused_loop, one plain
# scalar loop that writes the same text report, as the yardstick of one core.
#
#   bash bench/batch_speed.sh [BUILD_DIR] [LINES] [RUNS]
# BUILD_DIR defaults to build-default (cmake --preset default && cmake --build --preset default),
# LINES to 10000000, RUNS to 9.
#
# Every mode runs pinned to the freest CPU, to the two freest CPUs and on every allowed
# CPU; wc -l runs pinned the same way in the same round. A round runs every command once,
# so a machine that slows down slows all of them alike; a warm-up round comes first, and
# it also gives each mode's peak memory, checks its exit status and checks that the fused
# loop's report is byte for byte the tool's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-default}
lines=${2:-10000000}
runs=${3:-9}
scheme=mod10
seed=20240601

[[ $lines =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: bash bench/batch_speed.sh [BUILD_DIR] [LINES] [RUNS]" >&2; exit 2; }
tool=$build/keyline-check
generator=$build/bench/generate_keylines
fused=$build/bench/fused_loop
for program in "$tool" "$generator" "$fused"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passing=$work/passing.txt
half=$work/half.txt
data=$work/data.txt
small=$work/small

# Every file is written 16 MiB at a time: a file written in pieces of a few KiB reads
# markedly slower from the page cache, which would blur the ratios.
place() { dd of="$1" bs=16M iflag=fullblock status=none; }
"$generator" "$lines" "$scheme" "$seed" all | place "$passing"
"$generator" "$lines" "$scheme" "$seed" half | place "$half"
cut -c1-15 "$passing" | place "$data"
# 1000 files of 10 passing lines; split writes each of them whole at once.
mkdir "$small"
"$generator" 10000 "$scheme" $((seed + 1)) all | split -l 10 -a 3 -d - "$small/k"
cat "$passing" "$half" "$data" "$small"/k* > /dev/null  # into the page cache

# The CPUs this shell may run on, one number a line.
allowed_list=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status)
allowed_cpus() {
  local part
  for part in ${allowed_list//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
mapfile -t cpus < <(allowed_cpus)

# The allowed CPUs from the freest to the busiest over half a second, as "CPU BUSY%"
# lines. Busy time is user, nice, system, irq, softirq and steal time from /proc/stat.
# Equally busy CPUs are taken from the highest number down, as interrupts tend to go to
# the lowest ones.
cpu_ticks() { awk '/^cpu[0-9]/ { print substr($1, 4), $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat; }
freest_cpus() {
  local before after
  before=$(cpu_ticks)
  sleep 0.5
  after=$(cpu_ticks)
  awk -v allowed="$(printf '%s ' "${cpus[@]}")" -v before="$before" -v after="$after" 'BEGIN {
    n = split(allowed, list, " "); for (i = 1; i <= n; ++i) ok[list[i]] = 1
    n = split(before, b, "\n"); for (i = 1; i <= n; ++i) { split(b[i], f, " "); busy0[f[1]] = f[2]; total0[f[1]] = f[3] }
    n = split(after, a, "\n")
    for (i = 1; i <= n; ++i) {
      split(a[i], f, " ")
      if (!(f[1] in ok) || !(f[1] in busy0)) continue
      total = f[3] - total0[f[1]]
      printf "%d %.0f\n", f[1], (total > 0 ? 100 * (f[2] - busy0[f[1]]) / total : 0)
    }
  }' | sort -k2,2n -k1,1nr
}
# The second CPU of a pair: the freest that is not a hardware thread of the same core as
# the first, if there is one.
sibling_of() {
  local list=/sys/devices/system/cpu/cpu$1/topology/thread_siblings_list part
  [ -r "$list" ] || return 1
  for part in $(tr ',' ' ' < "$list"); do
    if [[ $part == *-* ]]; then
      (( $2 >= ${part%-*} && $2 <= ${part#*-} )) && return 0
    elif (( part == $2 )); then return 0; fi
  done
  return 1
}
mapfile -t ranked < <(freest_cpus)
one_cpu=${ranked[0]%% *}
two_cpus=""
if [ "${#ranked[@]}" -ge 2 ]; then
  second=${ranked[1]}
  for entry in "${ranked[@]:1}"; do
    if ! sibling_of "$one_cpu" "${entry%% *}"; then second=$entry; break; fi
  done
  two_cpus="$one_cpu,${second%% *}"
  picked="CPU ${ranked[0]%% *} (${ranked[0]#* }% busy), then CPU ${second%% *} (${second#* }% busy)"
else
  picked="CPU ${ranked[0]%% *} (${ranked[0]#* }% busy)"
fi

# The pinnings: name, taskset CPU list, and which goal holds. Two CPUs are held to a share
# of the same mode's ratio on one CPU (two_cpu_share): wc -l takes one CPU either way, so
# this asks the second CPU to take that much of the time off. Every allowed CPU is given
# to taskset as well, so that each command pays the same exec of taskset. Where only two
# CPUs are allowed, the two-CPU rows would be those for all of them.
two_cpu_share=0.6
all_cpus="all ${#cpus[@]} CPU"
[ "${#cpus[@]}" -eq 1 ] || all_cpus+=s
[ "${#cpus[@]}" -gt 2 ] || two_cpus=""
pin_names=() pin_lists=() pin_goals=()
if command -v taskset > /dev/null; then
  pin_names+=("1 CPU") pin_lists+=("$one_cpu") pin_goals+=(one)
  if [ -n "$two_cpus" ]; then pin_names+=("2 CPUs") pin_lists+=("$two_cpus") pin_goals+=(two); fi
  pin_names+=("$all_cpus") pin_lists+=("$allowed_list") pin_goals+=(all)
  pinning="CPUs picked as free: $picked"
  baseline="wc -l on the same input, pinned alike, in the same round; the fused loop on the 1 CPU"
else
  two_cpus=""
  pin_names+=("$all_cpus") pin_lists+=("") pin_goals+=(all)
  pinning="taskset not found: cannot pin, so only the rows on every allowed CPU are run"
  baseline="wc -l on the same input, in the same round; the fused loop alike"
fi
pin() { if [ -n "$1" ]; then echo "taskset -c $1 "; fi; }

# Peak memory of a run: the largest resident set, in KiB, by GNU time, or else by a
# python3 wrapper, whose child starts as a fork of python3 and so reads at least its size.
if /usr/bin/time -f %M -o "$work/rss" true 2> /dev/null; then
  measure_rss="/usr/bin/time -f %M -o $(printf %q "$work/rss") "
  rss_by="/usr/bin/time -f %M"
elif command -v python3 > /dev/null; then
  cat > "$work/max_rss.py" << 'EOF'
import resource, subprocess, sys
status = subprocess.call(sys.argv[2:])
with open(sys.argv[1], "w") as out:
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=out)
sys.exit(status)
EOF
  measure_rss="python3 $(printf %q "$work/max_rss.py") $(printf %q "$work/rss") "
  rss_by="python3 getrusage (at least python3's own size)"
else
  measure_rss="" rss_by="nothing (neither /usr/bin/time nor python3)"
fi

# The modes: name, tool arguments, input, exit status, goal on one CPU, goal on all CPUs
# ("-" for none).
q_tool=$(printf %q "$tool") q_fused=$(printf %q "$fused")
q_passing=$(printf %q "$passing") q_half=$(printf %q "$half") q_data=$(printf %q "$data")
q_small="$(printf %q "$small")/k*"
mode_names=() mode_args=() mode_inputs=() mode_status=() mode_one=() mode_all=()
mode() {
  mode_names+=("$1") mode_args+=("$2") mode_inputs+=("$3") mode_status+=("$4") mode_one+=("$5") mode_all+=("$6")
}
mode "--quiet, all passing" "-q -s $scheme $q_passing" "$q_passing" 0 1.2 0.4
text_mode=${#mode_names[@]}  # the one the fused loop writes too
mode "half failing, text report" "-s $scheme $q_half" "$q_half" 1 4 1.0
mode "half failing, -q" "-q -s $scheme $q_half" "$q_half" 1 3 0.8
mode "--format json, all passing" "--format json -s $scheme $q_passing" "$q_passing" 0 6 1.2
mode "--compute, data parts" "--compute -s $scheme $q_data" "$q_data" 0 2.5 0.6
mode "--quiet, 1000 files of 10" "-q -s $scheme $q_small" "$q_small" 0 0.6 0.6

# Every command timed, each once a round: wc -l on each input under each pinning, then the
# modes on that input under that pinning, and the fused loop on the one CPU of the first
# pinning. The last field says whether the warm-up measures the command's peak memory.
commands=() statuses=() measured=()
declare -A index_of
add() {
  index_of[$1]=${#commands[@]}
  commands+=("$1") statuses+=("$2") measured+=("$3")
}
declare -A rows  # by "mode pinning": "tool-command wc-command"
for ((p = 0; p < ${#pin_names[@]}; p++)); do
  for ((m = 0; m < ${#mode_names[@]}; m++)); do
    count="$(pin "${pin_lists[p]}")wc -l ${mode_inputs[m]} > /dev/null"
    [ -n "${index_of[$count]+set}" ] || add "$count" 0 no
    check="$(pin "${pin_lists[p]}")$q_tool ${mode_args[m]} > /dev/null 2>&1"
    add "$check" "${mode_status[m]}" yes
    rows[$m $p]="${index_of[$check]} ${index_of[$count]}"
  done
done
# It exits as the tool does, 1 when a line did not pass.
fused_run="$(pin "${pin_lists[0]}")$q_fused $q_half > /dev/null"
add "$fused_run" 1 yes

echo "keyline-check against wc -l: $lines keylines of 16 characters" \
     "($(( $(stat -c %s "$passing") / 1000000 )) MB), scheme $scheme, median of $runs rounds after a warm-up"
echo "CPUs allowed: $allowed_list (${#cpus[@]}); $pinning"
echo "Baseline: $baseline; peak memory by $rss_by"
echo

# The warm-up round: each tool command once under the memory measure, each exit status
# checked, since a run that stops early would give a meaningless time.
declare -A rss_of
for ((i = 0; i < ${#commands[@]}; i++)); do
  status=0
  if [ "${measured[i]}" = yes ] && [ -n "$measure_rss" ]; then
    eval "$measure_rss${commands[i]}" || status=$?
    rss_of[$i]=$(tail -n 1 "$work/rss")
  else
    eval "${commands[i]}" || status=$?
  fi
  if [ "$status" != "${statuses[i]}" ]; then
    echo "exit status $status, not ${statuses[i]}: ${commands[i]}" >&2
    exit 2
  fi
done
# The fused loop is a yardstick only if it does the tool's work: the same report, compared
# as the two write it, without a copy of either on disk.
if ! cmp <("$fused" "$half") <("$tool" -s "$scheme" "$half" 2> /dev/null) >&2; then
  echo "the fused loop's report is not keyline-check's: $fused $half" >&2
  exit 2
fi

# Timed by $EPOCHREALTIME (microseconds), which takes no fork.
times=()
for ((run = 0; run < runs; run++)); do
  for ((i = 0; i < ${#commands[@]}; i++)); do
    start=$EPOCHREALTIME
    eval "${commands[i]}" || :
    end=$EPOCHREALTIME
    times[i]+=" $(( ${end//[.,]/} - ${start//[.,]/} ))"
  done
done

median_of() {
  local samples
  read -ra samples <<< "${times[$1]}"
  printf '%s\n' "${samples[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
printf '%-27s %-11s %9s %9s %7s %8s %-9s %9s\n' mode CPUs "median s" "wc -l s" ratio goal verdict "peak RSS"
declare -A ratio_of  # by "mode pinning"
for ((m = 0; m < ${#mode_names[@]}; m++)); do for ((p = 0; p < ${#pin_names[@]}; p++)); do
  read -r check count <<< "${rows[$m $p]}"
  t=$(median_of "$check") base=$(median_of "$count")
  ratio_of[$m $p]=$(awk -v t="$t" -v base="$base" 'BEGIN { printf "%.6f", (base > 0 ? t / base : 0) }')
  case ${pin_goals[p]} in
    one) goal=${mode_one[m]} ;;
    two) goal=$(awk -v share="$two_cpu_share" -v one="${ratio_of[$m 0]}" 'BEGIN { printf "%.6f", share * one }') ;;
    *) goal=${mode_all[m]} ;;
  esac
  awk -v name="${mode_names[m]}" -v pinning="${pin_names[p]}" -v t="$t" -v base="$base" \
      -v ratio="${ratio_of[$m $p]}" -v goal="$goal" -v rss="${rss_of[$check]:-}" 'BEGIN {
    if (goal == "-") { shown = "-"; verdict = "-" }
    else { shown = sprintf("<=%.3gx", goal); verdict = ratio + 0 <= goal + 0 ? "goal met" : "over goal" }
    printf "%-27s %-11s %9.4f %9.4f %6.2fx %8s %-9s %9s\n", name, pinning, t / 1e6, base / 1e6, ratio,
           shown, verdict, (rss == "" ? "-" : sprintf("%.1f MiB", rss / 1024))
  }'
done; done

# The fused loop against the tool's text report under the first pinning: the tool is to be
# no slower than one plain loop on one core.
fused_index=${index_of[$fused_run]}
read -r check _ <<< "${rows[$text_mode 0]}"
echo
awk -v loop="$(median_of "$fused_index")" -v t="$(median_of "$check")" -v pinning="${pin_names[0]}" \
    -v rss="${rss_of[$fused_index]:-}" 'BEGIN {
  ratio = loop > 0 ? t / loop : 0
  printf "Fused loop, half failing, %s: %.4f s (peak RSS %s); keyline-check, text report: %.4f s;" \
         " ratio %.2fx, goal <=1.0x (no slower than the loop): %s\n", pinning, loop / 1e6,
         (rss == "" ? "-" : sprintf("%.1f MiB", rss / 1024)), t / 1e6, ratio, ratio <= 1 ? "goal met" : "over goal"
}'
if [ -n "$two_cpus" ]; then
  echo "The 2-CPU rows' goal is $two_cpu_share times the same mode's 1-CPU ratio: wc -l takes one CPU"
  echo "either way, so on two CPUs a mode is to take at most $two_cpu_share of its time on one."
fi
