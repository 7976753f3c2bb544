#!/usr/bin/env bash
# The Python package's tests, as a user gets the package: a fresh virtual environment in
# build-python/venv (seeing the system's pybind11, setuptools, pytest and stdnum), the
# README's install command, the README's one-line check, then pytest over tests/python.
#   bash tests/python/run.sh
# The last line counts them, the install and the one-line check as one test each:
#   "python tests: N passed, M failed"
set -uo pipefail
cd "$(dirname "$0")/../.."
repository="$PWD"

# The system's interpreter, whose packages these are, even where PATH puts another first.
python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)"

passed=0
failed=0
summary() {
  echo "python tests: $passed passed, $failed failed"
  ((failed == 0))
  exit
}

venv="$repository/build-python/venv"
rm -rf "$venv"
if ! "$python" -m venv --system-site-packages "$venv"; then
  echo "python: cannot make a virtual environment with $python" >&2
  failed=1
  summary
fi
# shellcheck disable=SC1091
. "$venv/bin/activate"
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INDEX=1

echo "== python: pip install --no-build-isolation ./python"
# Warnings are errors here as in the ci build.
if KEYLINE_CMAKE_ARGS=-DKEYLINE_WARNINGS_AS_ERRORS=ON pip install --no-build-isolation ./python; then
  passed=$((passed + 1))
else
  echo "python: the install failed" >&2
  failed=$((failed + 1))
  summary
fi

# Run from the build folder, where no folder named keyline stands in for the package.
cd "$repository/build-python" || exit 2
answer="$(python -c "from keyline import mod21; print(mod21.calc_check_digit('ABC12'))")"
if [ "$answer" = S ]; then
  passed=$((passed + 1))
else
  echo "python: the README's check printed '$answer', not 'S'" >&2
  failed=$((failed + 1))
fi

echo "== python: pytest"
log="$(mktemp "${TMPDIR:-/tmp}/keyline-pytest.XXXXXX")"
python -m pytest -p no:cacheprovider -rfE "$repository/tests/python" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# "===== N failed, M passed in S.SSs =====" (errors are failures too)
last="$(grep -E '^=+ .* in [0-9.]+s' "$log" | tail -n 1)"
rm -f "$log"
count() { sed -n -E "s/.* ([0-9]+) $1.*/\1/p" <<<"$last" | head -n 1; }
tests_passed="$(count passed)"
tests_broken="$(count failed)"
tests_errors="$(count error)"
tests_failed=$((${tests_broken:-0} + ${tests_errors:-0}))
passed=$((passed + ${tests_passed:-0}))
failed=$((failed + tests_failed))
if ((status != 0)) && ((tests_failed == 0)); then
  # pytest stopped without failing a test: no tests, or it could not start.
  failed=$((failed + 1))
fi
summary
