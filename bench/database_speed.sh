#!/usr/bin/env bash
# The database extensions' speed, side by side in one run, as medians of several runs:
#   PostgreSQL, on a table of LINES keylines (half of them valid in mod10):
#     SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10')   against
#     SELECT count(*) FROM t WHERE k IS NOT NULL
#     in one process and with WORKERS parallel workers; and keyline_is_valid against the
#     same check written in PL/pgSQL, both on the first PLPGSQL_LINES rows (PL/pgSQL is
#     too slow for the whole table; the time for all of it is that scaled up).
#   SQLite, in memory, the same LINES keylines:
#     SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10')   against
#     SELECT count(*) FROM t WHERE length(k) > 0
# Prints each median and the ratios; never fails on time.
#   bash bench/database_speed.sh [LINES [RUNS [WORKERS [PLPGSQL_LINES]]]]
#   defaults: 10000000 keylines, 5 runs, 4 workers, 1000000 lines for PL/pgSQL
# Builds the databases preset if needed, and runs its own PostgreSQL cluster (the tests'
# tests/postgresql/cluster.sh), stopped and removed at the end. Needs about 3 GB of memory.
set -euo pipefail
cd "$(dirname "$0")/.."
lines="${1:-10000000}"
runs="${2:-5}"
workers="${3:-4}"
plpgsql_lines="${4:-1000000}"
build=build-databases

cmake --preset databases >/dev/null
cmake --build --preset databases >/dev/null

mkdir -p "$build/bench"
state="$build/bench/cluster.state"
trap 'bash tests/postgresql/cluster.sh stop "$state"' EXIT
# The table is held in shared buffers, so both queries read memory, not the page cache.
# JIT is off: it compiles the same expressions for both and only adds its own time.
KEYLINE_CLUSTER_SETTINGS="shared_buffers = 2GB
jit = off
max_parallel_workers_per_gather = $workers" bash tests/postgresql/cluster.sh start "$build" "$state"
folder="$(cat "$state")"
sql() { psql -X -q -v ON_ERROR_STOP=1 -h "$folder" -U keyline_regress -d postgres "$@"; }

# Medians from psql's \timing: "== NAME" names the query whose "Time: N ms" follows
# (the times of the SET commands between them are not taken).
medians() {
  awk '/^== / { name = $2 } /^Time: / && name != "" { times[name] = times[name] " " $2; name = "" }
       END { for (name in times) print name, times[name] }' |
    while read -r name values; do
      printf '%s %s\n' "$name" "$(tr ' ' '\n' <<<"$values" | sort -g | awk '{ v[NR] = $1 } END {
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
    done
}

echo "== PostgreSQL: $lines keylines"
sql <<SQL
CREATE EXTENSION keyline;
CREATE EXTENSION pg_prewarm;
CREATE TABLE t (k text);
INSERT INTO t
  SELECT d || CASE WHEN n % 2 = 0 THEN keyline_check_character(d, 'mod10') ELSE '0' END
  FROM (SELECT n, lpad((n * 2654435761 % 1000000000000000)::text, 15, '0') AS d
        FROM generate_series(1, $lines::bigint) AS n) AS data;
VACUUM (FREEZE, ANALYZE) t;
-- As many workers as asked for, whatever the planner would choose for the table's size.
ALTER TABLE t SET (parallel_workers = $workers);
SELECT pg_prewarm('t') > 0 AS prewarmed;
CREATE TABLE t_plpgsql AS SELECT k FROM t LIMIT $plpgsql_lines;
VACUUM (FREEZE, ANALYZE) t_plpgsql;

-- MOD 10 standard in PL/pgSQL, as one would write it without the extension.
CREATE FUNCTION plpgsql_mod10_is_valid(keyline text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS \$\$
DECLARE
  k text := rtrim(keyline, ' ');
  n int := length(k);
  total int := 0;
  c text;
  p int;
BEGIN
  IF n = 0 OR n > 16 THEN
    RETURN false;
  END IF;
  FOR i IN 1 .. n - 1 LOOP
    c := substr(k, i, 1);
    IF strpos('/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', c) = 0 THEN
      RETURN false;
    END IF;
    p := (ascii(c) & 15) * CASE WHEN i % 2 = 1 THEN 2 ELSE 1 END;
    total := total + p / 10 + p % 10;
  END LOOP;
  RETURN substr(k, n, 1) = substr('0987654321', total % 10 + 1, 1);
END
\$\$;
\pset footer off
SELECT count(*) FILTER (WHERE keyline_is_valid(k, 'mod10') <> plpgsql_mod10_is_valid(k)) = 0
  AS "PL/pgSQL agrees" FROM t_plpgsql;
SQL

{
  echo '\timing on'
  for ((run = 0; run < runs; ++run)); do
    cat <<SQL
SET max_parallel_workers_per_gather = 0;
\echo == one_not_null
SELECT count(*) FROM t WHERE k IS NOT NULL;
\echo == one_is_valid
SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10');
SET max_parallel_workers_per_gather = $workers;
\echo == parallel_not_null
SELECT count(*) FROM t WHERE k IS NOT NULL;
\echo == parallel_is_valid
SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10');
SQL
  done
  echo "SET max_parallel_workers_per_gather = 0;"
  for ((run = 0; run < 3; ++run)); do
    echo '\echo == small_is_valid'
    echo "SELECT count(*) FROM t_plpgsql WHERE keyline_is_valid(k, 'mod10');"
    echo '\echo == small_plpgsql'
    echo "SELECT count(*) FROM t_plpgsql WHERE plpgsql_mod10_is_valid(k);"
  done
} | sql -t >"$build/bench/postgresql.times"
sql -t -c "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10')" |
  grep -E 'Workers (Planned|Launched)' | sed 's/^ */   parallel plan: /'
declare -A pg
while read -r name value; do pg[$name]=$value; done < <(medians <"$build/bench/postgresql.times")

echo "== SQLite: $lines keylines in memory"
{
  cat <<SQL
.load $build/sqlite/keyline
CREATE TABLE t (k TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $lines)
INSERT INTO t
  SELECT d || CASE WHEN i % 2 = 0 THEN keyline_check_character(d, 'mod10') ELSE '0' END
  FROM (SELECT i, substr('000000000000000' || (i * 2654435761 % 1000000000000000), -15) AS d FROM n);
.timer on
SQL
  for ((run = 0; run < runs; ++run)); do
    echo '.print == length'
    echo "SELECT count(*) FROM t WHERE length(k) > 0;"
    echo '.print == is_valid'
    echo "SELECT count(*) FROM t WHERE keyline_is_valid(k, 'mod10');"
  done
} | sqlite3 -batch :memory: | sed -E 's/^Run Time: real ([0-9.]+).*/Time: \1/' >"$build/bench/sqlite.times"
declare -A lite
while read -r name value; do lite[$name]=$value; done < <(medians <"$build/bench/sqlite.times")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
scaled="$(awk -v t="${pg[small_plpgsql]}" -v l="$lines" -v s="$plpgsql_lines" 'BEGIN { printf "%.0f", t * l / s }')"
cat <<REPORT

medians of $runs runs (PL/pgSQL: 3 runs on $plpgsql_lines rows), in ms
PostgreSQL, one process:   k IS NOT NULL ${pg[one_not_null]}   keyline_is_valid ${pg[one_is_valid]}
PostgreSQL, $workers workers:     k IS NOT NULL ${pg[parallel_not_null]}   keyline_is_valid ${pg[parallel_is_valid]}
PostgreSQL, $plpgsql_lines rows:   keyline_is_valid ${pg[small_is_valid]}   PL/pgSQL ${pg[small_plpgsql]} (scaled to $lines rows: $scaled)
SQLite:                    length(k) > 0 $(awk -v s="${lite[length]}" 'BEGIN { print s * 1000 }')   keyline_is_valid $(awk -v s="${lite[is_valid]}" 'BEGIN { print s * 1000 }')

ratio keyline_is_valid / k IS NOT NULL, one process:   $(ratio "${pg[one_is_valid]}" "${pg[one_not_null]}")   (goal <= 1.3)
ratio keyline_is_valid / k IS NOT NULL, $workers workers:     $(ratio "${pg[parallel_is_valid]}" "${pg[parallel_not_null]}")   (goal <= 1.3)
speed keyline_is_valid / PL/pgSQL:                     $(ratio "${pg[small_plpgsql]}" "${pg[small_is_valid]}")x  (goal >= 30)
ratio SQLite keyline_is_valid / length(k) > 0:         $(ratio "${lite[is_valid]}" "${lite[length]}")   (goal <= 1.5)
REPORT
