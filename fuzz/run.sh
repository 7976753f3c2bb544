#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one briefly, starting from its
# committed corpus. New inputs go to a temporary copy, so the tree is left as it was;
# a crash or failed property fails the run and its input is printed and kept.
#   FUZZ_SECONDS    how long each target runs (default 20)
#   FUZZ_BUILD_DIR  where the targets are built (default build-fuzz)
#   FUZZ_SOURCE_ROOT  the program sources to fuzz (default this tree)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(key_editing_fuzz checks_fuzz batch_fuzz keyline_check_fuzz)

echo "== configuring and building the fuzz targets in $build/"
configure_log="$(mktemp "${TMPDIR:-/tmp}/keyline-fuzz-configure.XXXXXX")"
if ! CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DKEYLINE_SOURCE_ROOT="${FUZZ_SOURCE_ROOT:-$PWD}" >"$configure_log" 2>&1; then
  cat "$configure_log"
  rm -f "$configure_log"
  echo "fuzzing failed: the fuzz build could not be configured (cmake's messages are above)" >&2
  exit 1
fi
rm -f "$configure_log"
if ! cmake --build "$build"; then
  echo "fuzzing failed: the fuzz targets did not build (the compiler's messages are above)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/keyline-fuzz.XXXXXX")"
failed=()
for target in "${targets[@]}"; do
  echo "== fuzz $target for ${seconds}s"
  mkdir -p "$work/$target"
  cp fuzz/corpus/"$target"/* "$work/$target"/
  dictionary=()
  [ "$target" = key_editing_fuzz ] && dictionary=(-dict=fuzz/keys.dict)
  if ! "$build/$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
         -artifact_prefix="$work/$target-" "$work/$target" </dev/null >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] || continue
      echo "input that failed ($artifact):"
      od -An -tx1 -v "$artifact" | head -n 40
    done
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}; inputs and logs kept in $work" >&2
  exit 1
fi
rm -rf "$work"
echo "fuzz targets without a fault: ${targets[*]} (${seconds} s each)"
