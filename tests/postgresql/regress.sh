#!/usr/bin/env bash
# One regression test on the cluster that cluster.sh started, in a database of its own.
#   bash regress.sh PG_REGRESS STATE_FILE INPUT_DIR OUTPUT_DIR NAME
# Shows the differences from the expected output when there are any.
set -euo pipefail
pg_regress="$1" state="$2" input="$3" output="$4" name="$5"
folder="$(cat "$state")"
rm -rf "$output"
mkdir -p "$output"
status=0
"$pg_regress" --inputdir="$input" --outputdir="$output" --bindir="$("${PG_CONFIG:-pg_config}" --bindir)" \
  --host="$folder" --user=keyline_regress --dbname="regression_$name" "$name" || status=$?
if ((status != 0)) && [ -f "$output/regression.diffs" ]; then
  cat "$output/regression.diffs"
fi
exit "$status"
