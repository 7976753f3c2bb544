-- Agreement with the library on 3000 keylines of every kind (tests/sample_keylines writes
-- them with the library's answers; KEYLINE_SAMPLES names the file).
CREATE EXTENSION keyline;
CREATE TABLE samples (scheme text, keyline text, outcome text, data_part text, check_character text);
\getenv samples KEYLINE_SAMPLES
COPY samples FROM :'samples';

-- Every outcome is among them, in every scheme.
SELECT scheme, outcome, count(*) > 0 AS present FROM samples GROUP BY scheme, outcome ORDER BY scheme, outcome;

-- No line where a function's answer differs from the library's.
SELECT count(*) AS lines,
       count(*) FILTER (WHERE keyline_verify(keyline, scheme)::text <> outcome) AS verify_differs,
       count(*) FILTER (WHERE keyline_is_valid(keyline, scheme) <> (outcome = 'passed')) AS is_valid_differs,
       count(*) FILTER (WHERE coalesce(keyline_check_character(data_part, scheme), '') <> check_character)
         AS check_character_differs
FROM samples;

-- A domain takes exactly the lines that pass its scheme.
CREATE TABLE mod21_keylines (k keyline_mod21);
INSERT INTO mod21_keylines SELECT keyline FROM samples WHERE scheme = 'mod21' AND outcome = 'passed';
SELECT (SELECT count(*) FROM mod21_keylines) =
       (SELECT count(*) FROM samples WHERE scheme = 'mod21' AND outcome = 'passed') AS all_passing_taken;
DO $$
DECLARE
  line record;
  refused int := 0;
BEGIN
  FOR line IN SELECT keyline FROM samples WHERE scheme = 'mod21' AND outcome <> 'passed' LOOP
    BEGIN
      INSERT INTO mod21_keylines VALUES (line.keyline);
    EXCEPTION WHEN check_violation THEN
      refused := refused + 1;
    END;
  END LOOP;
  RAISE NOTICE 'refused: %, all: %', refused,
    refused = (SELECT count(*) FROM samples WHERE scheme = 'mod21' AND outcome <> 'passed');
END
$$;
