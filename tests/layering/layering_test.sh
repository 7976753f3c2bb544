#!/usr/bin/env bash
# The layers of the source as its includes show them: each folder includes only itself
# and the folders below it, and only the console facility includes the terminal library.
#   bash layering_test.sh SOURCE_ROOT
set -uo pipefail
cd "$1" || exit 2

failures=0
# folder, then the folders (or single headers) its quoted includes may name. The batch
# tool's parts are layers of their own: its input and its verdicts include no printer
# (both take what a line is from the keyline library), its reports know no source, and
# its threads know no format, only where reports are gathered and the progress line;
# below them all, the stop that signals ask for.
check=tools/keyline_check
rules=(
  "keyline keyline"
  "standard_functions standard_functions"
  "console console standard_functions"
  "screen screen console keyline standard_functions"
  "tools tools keyline"
  "$check/signals $check/signals"
  "$check/input $check/input $check/signals keyline"
  "$check/verdict $check/verdict $check/input keyline"
  "$check/report $check/report $check/verdict $check/signals keyline"
  "$check/parallel $check/parallel $check/input $check/verdict $check/signals $check/report/output_buffer.h $check/report/progress.h"
  "python python keyline"
  "postgresql postgresql keyline/keyline.h"
  "sqlite sqlite keyline/keyline.h"
)
for rule in "${rules[@]}"; do
  read -r folder allowed <<<"$rule"
  pattern="#include \"($(tr ' ' '|' <<<"$allowed"))[/\"]"
  while IFS= read -r line; do
    echo "$line: $folder/ may include only from: $allowed"
    failures=$((failures + 1))
  done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$folder" | grep -Ev ":[0-9]+:$pattern")
done

# The keyline library needs the C++ standard library alone: no POSIX or other C headers,
# only the compiler's own vector intrinsics.
while IFS= read -r line; do
  echo "$line: the keyline library includes only the C++ standard library"
  failures=$((failures + 1))
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include <[^>]*\.h>' keyline | grep -Ev 'intrin\.h>|<cpuid\.h>')

while IFS= read -r line; do
  echo "$line: only console/ includes the terminal library"
  failures=$((failures + 1))
done < <(grep -rln --include='*.h' --include='*.cpp' -E '^#include <(n?curses|term)\.h>' keyline standard_functions screen tools main.cpp)

if ((failures > 0)); then
  echo "$failures include(s) against the layering"
  exit 1
fi
echo "layering holds"
