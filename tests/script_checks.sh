# The checks of a test script, sourced by it after it sets `checks_name`:
#   check "WHAT" COMMAND [ARG]...   runs the command; counts it passed or failed, and names
#                                   a failure on standard error
#   summary                         the count, "NAME: N passed, M failed", which
#                                   scripts/test.sh reads, and the end of the script: its
#                                   status 0 only when no check failed
passed=0
failed=0
check() {
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $what" >&2
    failed=$((failed + 1))
  fi
}
summary() {
  echo "$checks_name: $passed passed, $failed failed"
  ((failed == 0))
  exit
}
