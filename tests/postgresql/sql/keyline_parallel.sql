-- The functions run in parallel workers: a parallel sequential scan filters with them.
CREATE EXTENSION keyline;
CREATE TABLE many (k text);
INSERT INTO many
  SELECT d || CASE WHEN n % 3 = 0 THEN '0' ELSE keyline_check_character(d, 'mod10') END
  FROM (SELECT n, lpad((n * 7919 % 1000003)::text, 12, '0') AS d FROM generate_series(1, 100000) AS n) AS data;
ANALYZE many;

-- What a single process counts.
SET max_parallel_workers_per_gather = 0;
SELECT count(*) FROM many WHERE keyline_is_valid(k, 'mod10');
SELECT keyline_verify(k, 'mod10') AS outcome, count(*) FROM many GROUP BY 1 ORDER BY 1;

SET max_parallel_workers_per_gather = 2;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET parallel_leader_participation = off;
EXPLAIN (COSTS OFF) SELECT count(*) FROM many WHERE keyline_is_valid(k, 'mod10');

-- The workers that ran, from the plan as it was executed.
CREATE FUNCTION workers_launched(query text) RETURNS int LANGUAGE plpgsql AS $$
DECLARE
  plan jsonb;
BEGIN
  EXECUTE 'EXPLAIN (ANALYZE, FORMAT JSON) ' || query INTO plan;
  RETURN jsonb_path_query_first(plan, 'strict $.**."Workers Launched"')::int;
END
$$;
SELECT workers_launched($$SELECT count(*) FROM many WHERE keyline_is_valid(k, 'mod10')$$) > 0 AS workers_ran;
SELECT workers_launched($$SELECT count(*) FROM many WHERE keyline_verify(k, 'mod10') = 'invalid-check-digit'$$) > 0
  AS workers_ran;

-- The same answers from the workers alone.
SELECT count(*) FROM many WHERE keyline_is_valid(k, 'mod10');
SELECT keyline_verify(k, 'mod10') AS outcome, count(*) FROM many GROUP BY 1 ORDER BY 1;
SELECT count(*) FROM many WHERE keyline_check_character(left(k, -1), 'mod10') = right(k, 1);
