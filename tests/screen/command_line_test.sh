#!/usr/bin/env bash
# keyline-verify's command line, run with standard input and output that are no terminal:
# --help and --version answer on standard output with status 0, any other argument is a
# usage error on standard error with status 2 and the screen never starts (its "must be a
# terminal" message would show it tried); the version is the project's, in keyline-check's
# form.
#   bash command_line_test.sh KEYLINE_VERIFY KEYLINE_CHECK VERSION
set -uo pipefail
verify="$1"
check="$2"
version="$3"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
work="$(mktemp -d "${TMPDIR:-/tmp}/keyline-verify-cli.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Runs keyline-verify with the arguments; its status, standard output and standard error
# in $status, $work/out and $work/err.
run() {
  TERM=xterm "$verify" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

try="Try 'keyline-verify --help' for more information."
# Arguments (one word, split on spaces), then the first line of the message they give.
usage_errors=(
  "--colour|keyline-verify: unrecognized option '--colour'"
  "--help=x|keyline-verify: option '--help' doesn't allow an argument"
  "--version=1|keyline-verify: option '--version' doesn't allow an argument"
  "-x|keyline-verify: invalid option -- 'x'"
  "-h|keyline-verify: invalid option -- 'h'"
  "slips.txt|keyline-verify: extra operand 'slips.txt'"
  "-- --help|keyline-verify: extra operand '--help'"
  "--unknown --help|keyline-verify: unrecognized option '--unknown'"
)
for case in "${usage_errors[@]}"; do
  arguments="${case%%|*}"
  message="${case#*|}"
  # shellcheck disable=SC2086
  run $arguments
  expected="$(printf '%s\n%s' "$message" "$try")"
  [ "$status" -eq 2 ] || fail "$arguments: status $status, not 2"
  [ "$(cat "$work/err")" = "$expected" ] || fail "$arguments: standard error is: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$arguments: writes to standard output: $(cat "$work/out")"
done

# An argument that is not printable is shown escaped, never written to the terminal as it is.
run "$(printf 'a\033[2Jb')"
grep -qF "extra operand 'a\\x1B[2Jb'" "$work/err" || fail "an escape in an operand: $(cat -v "$work/err")"

# "--" alone ends the options and leaves none: the screen starts, and here finds no terminal.
run --
[ "$status" -eq 2 ] && grep -q "must be a terminal" "$work/err" ||
  fail "--: status $status, standard error: $(cat "$work/err")"

# --help and its abbreviation: the usage on standard output, nothing on standard error.
for help in --help --he; do
  run "$help"
  [ "$status" -eq 0 ] || fail "$help: status $status"
  head -n 1 "$work/out" | grep -qx 'Usage: keyline-verify \[OPTION\]' || fail "$help: no usage line: $(cat "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$help: does not name --version"
  [ -s "$work/err" ] && fail "$help: writes to standard error: $(cat "$work/err")"
done

# --version: the project's version, in the same text as keyline-check's but for the name.
run --version
[ "$status" -eq 0 ] || fail "--version: status $status"
[ "$(head -n 1 "$work/out")" = "keyline-verify (keyline) $version" ] || fail "--version: $(head -n 1 "$work/out")"
"$check" --version >"$work/check-version" 2>&1 || fail "keyline-check --version failed"
[ "$(head -n 1 "$work/check-version")" = "keyline-check (keyline) $version" ] ||
  fail "keyline-check --version: $(head -n 1 "$work/check-version")"
diff <(tail -n +2 "$work/out") <(tail -n +2 "$work/check-version") >/dev/null ||
  fail "the two programs' version texts differ past their first line"

# A full standard output fails the answer.
if [ -w /dev/full ]; then
  TERM=xterm "$verify" --version >/dev/full 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] && grep -q "standard output" "$work/err" ||
    fail "--version to a full disk: status $status, standard error: $(cat "$work/err")"
fi

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "the command line holds"
