#!/usr/bin/env bash
# cases.sql in the sqlite3 shell, with the extension loaded by ".load" and the sample
# keylines imported, its output compared with expected.out.
#   bash run_shell.sh EXTENSION SAMPLES OUTPUT
set -euo pipefail
extension="$1" samples="$2" output="$3"
here="$(dirname "$0")"
sqlite3 -batch :memory: \
  -cmd ".load ${extension%.so}" \
  -cmd "CREATE TABLE samples (scheme TEXT, keyline TEXT, outcome TEXT, data_part TEXT, check_character TEXT)" \
  -cmd ".mode tabs" -cmd ".import $samples samples" \
  <"$here/cases.sql" >"$output" 2>&1 || true
diff -u "$here/expected.out" "$output"
