#!/usr/bin/env bash
# Checks the batch kernel's two AVX-512 paths on a machine without AVX-512, by running them
# on emulated processors that have them (scripts/emulated_avx512/): the avx512 path on
# bochs's Skylake-X (corei7_skylake_x, without VBMI, like the processors that take that
# path), the avx512vbmi path on its Ice Lake (corei7_icelake_u, with VBMI and VBMI2). On
# each: batch_test through that path (every test must run; a skipped one fails the check),
# then the batch_fuzz target's properties, every vector path the processor has against the
# scalar one (on the Ice Lake both AVX-512 paths), over its corpus and 20000 random inputs,
# through fuzz/replay_main.cpp; the replay must name the path among those it checked. Both
# are linked statically, for the guest. On a processor with AVX-512 they run here instead,
# batch_test through each of the two paths the processor has and the replay once, and the
# last line names the paths it has not, which were not run. A developer's check, slow (the
# emulator takes minutes a run, about 14 in all; the first run also builds a small kernel),
# which scripts/test.sh does not run. The last line says what passed and what failed.
#   KEYLINE_EMULATED_DIR      the work folder: the guest, its kernel's build tree and the
#                             static build (default build-emulated/)
#   KEYLINE_EMULATED_FORCE=1  the emulator even on a processor with AVX-512
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export KEYLINE_EMULATED_DIR="${KEYLINE_EMULATED_DIR:-$root/build-emulated}"
work="$KEYLINE_EMULATED_DIR"
build="$work/build"
rounds=20000
started=$(date +%s)

# The paths, each with the emulated processor it runs on, what it needs of the processor
# as /proc/cpuinfo names it, and how long its two runs take on the emulator.
paths=(avx512 avx512vbmi)
declare -A model=([avx512]=corei7_skylake_x [avx512vbmi]=corei7_icelake_u)
declare -A needs=([avx512]="avx512bw avx512vl avx2 bmi1 bmi2 popcnt"
                  [avx512vbmi]="avx512f avx512bw avx512vl avx512vbmi avx512_vbmi2 avx2 bmi1 bmi2 popcnt")
declare -A batch_test_time=([avx512]=" (about 4 minutes)" [avx512vbmi]=" (about 4 minutes)")
declare -A replay_time=([avx512]=" (about 2½ minutes)" [avx512vbmi]=" (about 3 minutes)")

say() { echo "check_avx512_emulated.sh: $*"; }
stop() {
  echo "check_avx512_emulated.sh: FAILED: $* (nothing was run on the AVX-512 paths)" >&2
  exit 1
}

# What of a path's needs this processor lacks; has succeeds when that is nothing.
lacks() {
  local flag
  for flag in ${needs[$1]}; do grep -qw "$flag" /proc/cpuinfo || echo "$flag"; done
}
has() { [ -z "$(lacks "$1")" ]; }

not_run=()
if [ "${KEYLINE_EMULATED_FORCE:-0}" != 1 ] && has avx512; then
  say "this processor has AVX-512: the check runs here, without the emulator (KEYLINE_EMULATED_FORCE=1 takes the emulator)"
  emulated=0
  taken=()
  for path in "${paths[@]}"; do
    if has "$path"; then taken+=("$path"); else not_run+=("the $path path (no $(lacks "$path" | paste -sd ' ') here)"); fi
  done
else
  if [ "${KEYLINE_EMULATED_FORCE:-0}" = 1 ]; then
    say "KEYLINE_EMULATED_FORCE=1: the check runs on the emulator"
  fi
  say "== preparing the emulated processor in $work/"
  bash scripts/emulated_avx512/setup.sh || stop "the emulator could not be set up"
  emulated=1
  taken=("${paths[@]}")
fi

say "== configuring and building the static batch_test and keyline_internal in $build/"
mkdir -p "$work"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF \
       -DKEYLINE_TESTS=ON -DKEYLINE_SANITIZERS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static \
       >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  stop "the static build could not be configured (cmake's messages are above)"
fi
# GoogleTest's warning about getaddrinfo in a static program does not matter: the tests
# open no sockets.
cmake --build "$build" --target batch_test keyline_internal || stop "batch_test did not build"

# The replay of batch_fuzz, with the compiler and the include root of the build's library.
say "== building batch_fuzz_replay"
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
"$compiler" -std=c++20 -O2 -g -DNDEBUG -fno-exceptions -Wall -Wextra -static \
  -I "$build/include_roots/keyline_objects" fuzz/replay_main.cpp fuzz/batch_fuzz.cpp \
  "$build/keyline/libkeyline_internal.a" -o "$build/batch_fuzz_replay" || stop "batch_fuzz_replay did not build"

passed=()
failed=()

# batch_test through a path, on the processor a command gives (env here, or run.sh on a
# model), which ON names in the verdicts (" on MODEL", or nothing here) and SAID when the
# run starts.
#   batch_test_through PATH ON SAID LOG COMMAND...
batch_test_through() {
  local path="$1" on="$2" said="$3" log="$4" status=0 tests
  shift 4
  say "== batch_test with KEYLINE_BATCH_PATH=$path $said"
  "$@" KEYLINE_BATCH_PATH="$path" "$build/tests/keyline/batch_test" --gtest_color=no 2>&1 | tee "$log" ||
    status=${PIPESTATUS[0]}
  # "[  PASSED  ] 6 tests." and no "[  SKIPPED ]" or "[  FAILED  ]" line.
  tests="$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | tail -n 1)"
  if ((status == 0)) && [ -n "$tests" ] && ((tests > 0)) && ! grep -q '^\[  SKIPPED \]' "$log" &&
     ! grep -q '^\[  FAILED  \]' "$log"; then
    passed+=("batch_test's $tests tests on the $path path$on")
  elif grep -q '^\[  SKIPPED \]' "$log"; then
    failed+=("batch_test$on (tests were skipped: the $path path was not taken)")
  elif ((status == 0)); then
    failed+=("batch_test on the $path path$on (no count of passed tests)")
  else
    failed+=("batch_test on the $path path$on (exit status $status)")
  fi
}

# The replay's verdict, from its exit status and log: it must name each of the paths given
# among those it checked.
#   replay_verdict STATUS LOG ON PATH...
replay_verdict() {
  local status="$1" log="$2" on="$3" checked path
  shift 3
  # "batch_fuzz: the paths checked against the scalar one: avx512vbmi avx512 avx2 sse4.2"
  checked="$(sed -n 's/^batch_fuzz: the paths checked against the scalar one: //p' "$log" | tail -n 1)"
  for path in "$@"; do
    if ! grep -qw -- "$path" <<<"$checked"; then
      failed+=("batch_fuzz$on (the $path path was not among those checked: ${checked:-none named})")
      return
    fi
  done
  # "replay: 4 files and 20000 random inputs without a fault"
  if ((status == 0)) && grep -q "^replay: [1-9][0-9]* files and $rounds random inputs without a fault$" "$log"; then
    passed+=("batch_fuzz over its corpus and $rounds random inputs$on (paths $checked)")
  else
    failed+=("batch_fuzz$on (exit status $status)")
  fi
}

if ((emulated)); then
  where="on the emulated processors"
  for path in "${taken[@]}"; do
    cpu="${model[$path]}"
    batch_test_through "$path" " on $cpu" "on the emulated $cpu${batch_test_time[$path]}" "$work/batch_test-$path.log" \
      env KEYLINE_EMULATED_CPU="$cpu" bash scripts/emulated_avx512/run.sh

    say "== batch_fuzz_replay over fuzz/corpus/batch_fuzz and $rounds random inputs on the emulated $cpu${replay_time[$path]}"
    status=0
    KEYLINE_EMULATED_CPU="$cpu" bash scripts/emulated_avx512/run.sh --copy fuzz/corpus/batch_fuzz \
      "$build/batch_fuzz_replay" batch_fuzz --rounds=$rounds 2>&1 | tee "$work/batch_fuzz_replay-$cpu.log" ||
      status=${PIPESTATUS[0]}
    replay_verdict "$status" "$work/batch_fuzz_replay-$cpu.log" " on $cpu" "$path"
  done
else
  where="on this processor"
  for path in "${taken[@]}"; do
    batch_test_through "$path" "" "$where" "$work/batch_test-$path.log" env
  done
  # The replay takes every path the processor has.
  say "== batch_fuzz_replay over fuzz/corpus/batch_fuzz and $rounds random inputs $where"
  status=0
  "$build/batch_fuzz_replay" fuzz/corpus/batch_fuzz --rounds=$rounds 2>&1 | tee "$work/batch_fuzz_replay.log" ||
    status=${PIPESTATUS[0]}
  replay_verdict "$status" "$work/batch_fuzz_replay.log" "" "${taken[@]}"
fi

seconds=$(($(date +%s) - started))
took="$((seconds / 60)) min $((seconds % 60)) s"
joined() { local IFS=';'; echo "$*" | sed 's/;/; /g'; }
unrun="${not_run[*]:+; not run: $(joined "${not_run[@]}")}"
if ((${#failed[@]} > 0)); then
  echo "check_avx512_emulated.sh: FAILED $where: $(joined "${failed[@]}")${passed[*]:+; passed: $(joined "${passed[@]}")}$unrun (logs in $work/, $took)" >&2
  exit 1
fi
say "passed $where: $(joined "${passed[@]}")$unrun ($took)"
