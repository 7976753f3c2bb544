#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is laid out as .clang-format says
# (scripts/format.sh --check), then builds and runs every test three times, each build in
# a folder of its own so that no setting leaks from one to the other: with warnings as
# errors and the keyline library shared (build-ci/), under AddressSanitizer and
# UndefinedBehaviorSanitizer with it static (build-sanitizers/), and as the first with
# clang instead of g++ (build-clang/). Then installs the Python package into a fresh
# virtual environment and runs its tests (build-python/), builds its source package and
# installs that outside the checkout, builds the database extensions and runs their
# tests (build-databases/), builds the Debian packages, installs, uses and purges them
# (build-debian/), and runs each fuzz target
# briefly (build-fuzz/). Every part runs even when one before it failed; the last lines
# count the tests that passed and failed, the layout check as one test, a build that did
# not compile as one failure, and say what passed and what did not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dependencies.sh
set +e

passed=()
failed=()
tests_passed=0
tests_failed=0
work="$(mktemp -d "${TMPDIR:-/tmp}/keyline-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A part that failed as a whole (it did not build, or no test ran) is one failure.
part_failed() {
  failed+=("$1")
  tests_failed=$((tests_failed + 1))
}

# Adds a part's tests to the count and names the part among what passed or failed.
#   count_tests "the ci build" TOTAL BAD
count_tests() {
  local part="$1" total="$2" bad="$3"
  tests_passed=$((tests_passed + total - bad))
  tests_failed=$((tests_failed + bad))
  if ((bad == 0)) && ((total > 0)); then
    passed+=("$part's $total tests")
  else
    failed+=("$bad of $part's $total tests")
  fi
}

# Counts a part's tests from the last summary line ctest wrote into its log,
# "100% tests passed, 0 tests failed out of N"; no such line is one failure.
#   count_ctest_part "the ci build" LOG
count_ctest_part() {
  local part="$1" log="$2" summary
  summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)"
  if [ -z "$summary" ]; then
    part_failed "$part's tests (none ran)"
    return
  fi
  count_tests "$part" "$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")" \
    "$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")"
}

# Counts a part's tests from the last line "LABEL: N passed, M failed" that its test
# script wrote into its log; no such line is one failure.
#   count_script_part "the Python package" "python tests" LOG
count_script_part() {
  local part="$1" label="$2" log="$3" summary good bad
  summary="$(grep -E "^$label: [0-9]+ passed, [0-9]+ failed\$" "$log" | tail -n 1)"
  if [ -z "$summary" ]; then
    part_failed "$part's tests (none ran)"
    return
  fi
  good="$(sed -E "s/^$label: ([0-9]+) passed.*/\1/" <<<"$summary")"
  bad="$(sed -E 's/.*, ([0-9]+) failed$/\1/' <<<"$summary")"
  count_tests "$part" "$((good + bad))" "$bad"
}

# The layout, one test: scripts/format.sh --check names the files that differ.
echo "== format: the C++ files against .clang-format"
if bash scripts/format.sh --check; then
  passed+=("the layout of the C++ files")
  tests_passed=$((tests_passed + 1))
else
  part_failed "the layout of the C++ files (bash scripts/format.sh formats them)"
fi

for preset in ci sanitizers clang; do
  echo "== $preset: configuring and building in build-$preset/"
  if ! cmake --preset "$preset" || ! cmake --build --preset "$preset"; then
    # A build that does not compile is one failure in the count, its tests unknown.
    part_failed "the $preset build"
    continue
  fi
  echo "== $preset: tests"
  ctest --preset "$preset" 2>&1 | tee "$work/$preset.log"
  count_ctest_part "the $preset build" "$work/$preset.log"
done

# The Python package, installed with the README's command; its install is one test.
echo "== python: the package in build-python/venv and its tests"
bash tests/python/run.sh 2>&1 | tee "$work/python.log"
count_script_part "the Python package" "python tests" "$work/python.log"

# The Python source package, built, installed and made into a wheel outside the checkout.
echo "== python: the source package"
bash tests/python/source_package_test.sh 2>&1 | tee "$work/source-package.log"
count_script_part "the Python source package" "source package tests" "$work/source-package.log"

# The PostgreSQL and SQLite extensions, built over the static library in
# build-databases/, with their tests on a private PostgreSQL cluster and on SQLite.
echo "== databases: configuring, building and testing in build-databases/"
if cmake --preset databases && cmake --build --preset databases; then
  ctest --preset databases 2>&1 | tee "$work/databases.log"
  count_ctest_part "the databases build" "$work/databases.log"
else
  part_failed "the databases build"
fi

# The Debian packages, built in build-debian/, checked by lintian, installed, used from
# the installed files alone and purged.
echo "== debian: the packages in build-debian/"
bash tests/packages/debian_packages_test.sh 2>&1 | tee "$work/debian.log"
count_script_part "the Debian packages" "debian package tests" "$work/debian.log"

# The fuzz targets, built with clang, each for a short run from its committed corpus.
echo "== fuzzing"
bash fuzz/run.sh 2>&1 | tee "$work/fuzz.log"
fuzz_status=${PIPESTATUS[0]}
# "fuzz targets without a fault: key_editing_fuzz checks_fuzz (20 s each)"
targets="$(sed -n -E 's/^fuzz targets without a fault: ([^(]*[^ (]).*/\1/p' "$work/fuzz.log" | tail -n 1)"
if ((fuzz_status == 0)) && [ -n "$targets" ]; then
  passed+=("the fuzz targets $targets")
  tests_passed=$((tests_passed + $(wc -w <<<"$targets")))
else
  part_failed "the fuzz targets"
fi

join() {
  local IFS=';'
  local text="$*"
  echo "${text//;/, }"
}
echo "test.sh: $tests_passed passed, $tests_failed failed"
if ((${#failed[@]} == 0)); then
  echo "test.sh: passed: $(join "${passed[@]}")"
  exit 0
fi
echo "test.sh: FAILED: $(join "${failed[@]}"); passed: $( ((${#passed[@]} > 0)) && join "${passed[@]}" || echo nothing)"
exit 1
