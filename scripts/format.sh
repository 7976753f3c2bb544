#!/usr/bin/env bash
# Formats every C and C++ file that git tracks with clang-format 14, by the rule in
# .clang-format. Another version of clang-format lays some code out differently, so only
# version 14 is used.
#   bash scripts/format.sh           formats the files in place
#   bash scripts/format.sh --check   changes nothing; names each file that differs from the
#                                    rule and fails if there is one
# CLANG_FORMAT names the program to use instead of looking for it; it must be version 14.
set -euo pipefail
cd "$(dirname "$0")/.."

check=no
case "${1:-}" in
  "") ;;
  --check) check=yes ;;
  *) echo "usage: bash scripts/format.sh [--check]" >&2; exit 2 ;;
esac

is_version_14() {
  local version
  version="$("$1" --version 2>/dev/null)" || return 1
  [[ "$version" =~ clang-format\ version\ 14\. ]]
}

# clang-format-14 as Debian names it, or a clang-format that is version 14.
find_clang_format() {
  local candidate
  if [ -n "${CLANG_FORMAT:-}" ]; then
    is_version_14 "$CLANG_FORMAT" && { echo "$CLANG_FORMAT"; return 0; }
    echo "format.sh: CLANG_FORMAT=$CLANG_FORMAT is not clang-format version 14" >&2
    return 1
  fi
  for candidate in clang-format-14 clang-format /usr/lib/llvm-14/bin/clang-format; do
    command -v "$candidate" >/dev/null 2>&1 || continue
    is_version_14 "$candidate" && { command -v "$candidate"; return 0; }
  done
  echo "format.sh: clang-format 14 is missing (Debian's clang-format-14; bash scripts/dependencies.sh installs it)" >&2
  return 1
}
clang_format="$(find_clang_format)"

# The tracked C and C++ files; the .inc files are C++ that the kernels include.
files=()
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format.sh: $PWD is not a git checkout; the files to format are the ones git tracks" >&2
  exit 1
fi
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc')
if ((${#files[@]} == 0)); then
  echo "format.sh: no C or C++ file is tracked" >&2
  exit 1
fi

if [ "$check" = no ]; then
  "$clang_format" -i --style=file -- "${files[@]}"
  echo "format.sh: ${#files[@]} files formatted with $clang_format"
  exit 0
fi

formatted="$(mktemp "${TMPDIR:-/tmp}/keyline-format.XXXXXX")"
trap 'rm -f "$formatted"' EXIT
differ=()
for file in "${files[@]}"; do
  if ! "$clang_format" --style=file -- "$file" >"$formatted"; then
    echo "format.sh: $clang_format failed on $file" >&2
    exit 1
  fi
  cmp -s -- "$formatted" "$file" || differ+=("$file")
done
if ((${#differ[@]} > 0)); then
  printf '%s\n' "${differ[@]}"
  echo "format.sh: ${#differ[@]} of ${#files[@]} files differ from .clang-format; bash scripts/format.sh formats them" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files follow .clang-format"
