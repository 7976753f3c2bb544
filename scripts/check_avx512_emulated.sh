#!/usr/bin/env bash
# Checks the batch kernel's avx512 path on a machine without AVX-512, by running it on an
# emulated processor that has it (scripts/emulated_avx512/): batch_test through that path
# (every test must run; a skipped one fails the check), then the batch_fuzz target's
# properties, every vector path against the scalar one, over its corpus and 20000 random
# inputs, through fuzz/replay_main.cpp. Both are linked statically, for the guest. On a
# processor with AVX-512 they run here instead. A developer's check, slow (the emulator
# takes minutes, the first run also builds a small kernel), which scripts/test.sh does not
# run. The last line says what passed and what failed.
#   KEYLINE_EMULATED_DIR  the work folder: the guest, its kernel's build tree and the
#                         static build (default build-emulated/)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export KEYLINE_EMULATED_DIR="${KEYLINE_EMULATED_DIR:-$root/build-emulated}"
work="$KEYLINE_EMULATED_DIR"
build="$work/build"
rounds=20000
started=$(date +%s)

say() { echo "check_avx512_emulated.sh: $*"; }
stop() {
  echo "check_avx512_emulated.sh: FAILED: $* (nothing was run on the avx512 path)" >&2
  exit 1
}

if grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo; then
  say "this processor has AVX-512: the check runs here, without the emulator"
  where="on this processor"
  emulated=0
  run=(env)
  batch_test_time=""
  replay_time=""
else
  say "== preparing the emulated processor in $work/"
  bash scripts/emulated_avx512/setup.sh || stop "the emulator could not be set up"
  where="on the emulated processor"
  emulated=1
  run=(bash scripts/emulated_avx512/run.sh)
  batch_test_time=" (about 4 minutes)"
  replay_time=" (about 3 minutes)"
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

say "== batch_test with KEYLINE_BATCH_PATH=avx512 $where$batch_test_time"
status=0
"${run[@]}" KEYLINE_BATCH_PATH=avx512 "$build/tests/keyline/batch_test" --gtest_color=no 2>&1 |
  tee "$work/batch_test.log" || status=${PIPESTATUS[0]}
# "[  PASSED  ] 6 tests." and no "[  SKIPPED ]" or "[  FAILED  ]" line.
tests="$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$work/batch_test.log" | tail -n 1)"
if ((status == 0)) && [ -n "$tests" ] && ((tests > 0)) && ! grep -q '^\[  SKIPPED \]' "$work/batch_test.log" &&
   ! grep -q '^\[  FAILED  \]' "$work/batch_test.log"; then
  passed+=("batch_test's $tests tests on the avx512 path")
elif grep -q '^\[  SKIPPED \]' "$work/batch_test.log"; then
  failed+=("batch_test (tests were skipped: the avx512 path was not taken)")
elif ((status == 0)); then
  failed+=("batch_test on the avx512 path (no count of passed tests)")
else
  failed+=("batch_test on the avx512 path (exit status $status)")
fi

say "== batch_fuzz_replay over fuzz/corpus/batch_fuzz and $rounds random inputs $where$replay_time"
status=0
if ((emulated)); then
  "${run[@]}" --copy fuzz/corpus/batch_fuzz "$build/batch_fuzz_replay" batch_fuzz --rounds=$rounds 2>&1 |
    tee "$work/batch_fuzz_replay.log" || status=${PIPESTATUS[0]}
else
  "$build/batch_fuzz_replay" fuzz/corpus/batch_fuzz --rounds=$rounds 2>&1 | tee "$work/batch_fuzz_replay.log" ||
    status=${PIPESTATUS[0]}
fi
# "replay: 4 files and 20000 random inputs without a fault"
if ((status == 0)) && grep -q "^replay: [1-9][0-9]* files and $rounds random inputs without a fault$" \
                        "$work/batch_fuzz_replay.log"; then
  passed+=("batch_fuzz over its corpus and $rounds random inputs")
else
  failed+=("batch_fuzz (exit status $status)")
fi

seconds=$(($(date +%s) - started))
took="$((seconds / 60)) min $((seconds % 60)) s"
joined() { local IFS=';'; echo "$*" | sed 's/;/; /g'; }
if ((${#failed[@]} > 0)); then
  echo "check_avx512_emulated.sh: FAILED $where: $(joined "${failed[@]}")${passed[*]:+; passed: $(joined "${passed[@]}")} (logs in $work/, $took)" >&2
  exit 1
fi
say "passed $where: $(joined "${passed[@]}") ($took)"
