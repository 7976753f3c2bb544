#!/usr/bin/env bash
# Every relative link of the README and of docs/*.md leads to a file of the tree, and
# every "#anchor" to a heading of the file it names, so that a reader who follows one from
# the README arrives somewhere.
#   links_test.sh SOURCE_ROOT
set -uo pipefail
root="${1:?usage: links_test.sh SOURCE_ROOT}"
cd "$root" || exit 2
faults=0

# A heading's anchor as the repository's renderer makes it: lower case, spaces to
# hyphens, punctuation other than hyphens and underscores dropped.
anchors_of() {
  sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

for page in README.md docs/*.md; do
  # Inline links [text](target), outside code spans; external ones are not followed.
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    file="${target%%#*}"
    anchor=""
    [[ "$target" == *"#"* ]] && anchor="${target#*#}"
    if [ -z "$file" ]; then
      path="$page"
    else
      path="$(dirname "$page")/$file"
    fi
    if [ ! -e "$path" ]; then
      echo "$page: the link ($target) leads to no file ($path)"
      faults=$((faults + 1))
    elif [ -n "$anchor" ] && [[ "$path" == *.md ]] && ! anchors_of "$path" | grep -qxF -- "$anchor"; then
      echo "$page: the link ($target) leads to no heading of $path"
      faults=$((faults + 1))
    fi
  done < <(sed 's/`[^`]*`//g' "$page" | grep -o '\](\([^)]*\))' | sed 's/^](\(.*\))$/\1/')
done

if ((faults > 0)); then
  echo "links_test.sh: $faults links lead nowhere"
  exit 1
fi
echo "links_test.sh: every link of the README and docs/ leads to its file"
