#!/usr/bin/env bash
# The manual pages as man renders them at 80 columns: without a warning and no line wider
# than the page; keyline-check(1) with every option of --help in its SYNOPSIS and OPTIONS
# (and no other there), its JSON objects whole, and every path of the batch kernel named.
#   bash man_page_test.sh SOURCE_ROOT KEYLINE_CHECK
set -uo pipefail
root="$1"
tool="$2"

# Exit status 77: CTest counts the test as skipped, not passed.
command -v man >/dev/null && command -v col >/dev/null ||
  { echo "man and col are needed (bash scripts/dependencies.sh)"; exit 77; }

failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

# The page as plain text, in $rendered; man's and groff's warnings fail it. (Not in a
# command substitution, whose subshell would lose the failures.)
rendered=""
render() {
  local warnings widest
  warnings="$(mktemp)"
  rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$1" 2>"$warnings" | col -b)"
  [ -s "$warnings" ] && fail "$1: man warns: $(cat "$warnings")"
  rm -f "$warnings"
  [ -n "$rendered" ] || fail "$1: renders to nothing"
  widest="$(LC_ALL=C.UTF-8 wc -L <<<"$rendered")"
  ((widest <= 80)) || fail "$1: a line $widest columns wide"
}

# The lines of one section of a rendered page, without its heading.
section() {
  awk -v name="$2" '/^[A-Z]/ { inside = ($0 == name); next } inside' <<<"$1"
}

# Whether an option stands in the text as itself, not as part of a longer one.
names_option() {
  grep -qE -- "(^|[^-a-z])$2([^-a-z]|$)" <<<"$1"
}

render "$root/docs/keyline-verify.1"
render "$root/docs/keyline-check.1"
page="$rendered"
synopsis="$(section "$page" SYNOPSIS)"
options="$(section "$page" OPTIONS)"
performance="$(section "$page" PERFORMANCE)"

# "  -s, --scheme SCHEME  ..." and "      --status  ...": each option's names.
help_options="$("$tool" --help | sed -n 's/^  \(-[a-zA-Z], \|    \)\(--[a-z][a-z-]*\).*/\1\2/p' | tr -s ', ' '\n\n')"
[ "$(wc -l <<<"$help_options")" -ge 10 ] || fail "--help lists too few options: $help_options"
for option in $help_options; do
  names_option "$synopsis" "$option" || fail "SYNOPSIS lacks $option"
  names_option "$options" "$option" || fail "OPTIONS lacks $option"
done
for option in $(grep -oE -- '(^|[^-a-z])--?[a-z][a-z-]*' <<<"$synopsis" | grep -oE -- '--?[a-z][a-z-]*$'); do
  grep -qx -- "$option" <<<"$help_options" || fail "SYNOPSIS names $option, which --help does not"
done

for object in '{"text":"TEXT"}' '{"bytes":"BASE64"}' '"keyline":{"bytes":"//4xMg=="}'; do
  grep -qF -- "$object" <<<"$options" || fail "OPTIONS lacks $object whole"
done

# The paths as the library's table of them names them.
paths="$(sed -n 's/^ *{"\([a-z0-9.]*\)", [a-z0-9_]*::supported,.*/\1/p' "$root/keyline/batch.cpp")"
[ "$(wc -w <<<"$paths")" -ge 2 ] || fail "no paths found in keyline/batch.cpp"
for path in $paths; do
  grep -qE -- "(^|[^a-z0-9.])$path([^a-z0-9]|$)" <<<"$performance" || fail "PERFORMANCE does not name the $path path"
  grep -qE -- "(^|[^a-z0-9.])$path([^a-z0-9]|$)" <<<"$options" || fail "--debug does not name the $path path"
done

if ((failures > 0)); then
  echo "$failures fault(s) in the manual pages"
  exit 1
fi
echo "the manual pages hold"
