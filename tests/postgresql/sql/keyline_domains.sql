-- The domains refuse invalid keylines in INSERT, UPDATE, COPY and casts, with an error
-- naming the keyline, the scheme and the outcome, and SQLSTATE check_violation.
CREATE EXTENSION keyline;
CREATE TABLE slips (id int, standard keyline_mod10, reverse keyline_mod10_reverse, mod21 keyline_mod21);

INSERT INTO slips VALUES (1, '12345674', '79927398713', 'ABC12S');
INSERT INTO slips VALUES (2, '79927398714  ', '1234566', 'U');
-- NULL is allowed, as in any domain.
INSERT INTO slips VALUES (3, NULL, NULL, NULL);

-- One bad column of each kind.
INSERT INTO slips VALUES (4, '12345675', '79927398713', 'ABC12S');
INSERT INTO slips VALUES (4, '12345674', '79927398714', 'ABC12S');
INSERT INTO slips VALUES (4, '12345674', '79927398713', 'abc12S');
INSERT INTO slips VALUES (4, '', '79927398713', 'ABC12S');
INSERT INTO slips VALUES (4, '12345674', '   ', 'ABC12S');
INSERT INTO slips VALUES (4, '12345674', '79927398713', 'A1B2C3D4E5F6G7HEX');
-- A long keyline is shown cut short.
INSERT INTO slips VALUES (4, repeat('1', 100), '79927398713', 'ABC12S');
UPDATE slips SET mod21 = 'ABC12T' WHERE id = 1;
SELECT '1234566'::keyline_mod10;
SELECT keyline_is_valid('1234566'::keyline_mod10_reverse, 'mod10');

-- COPY stops at the bad line and takes none of the lines.
COPY slips FROM STDIN;
5	1234569	1234566	AB/CB
6	1234566	1234566	AB/CB
7	1234569	1234566	AB/CB
\.
COPY slips FROM STDIN (FORMAT csv);
8,0,0,U
9,0,0,V
\.
COPY slips FROM STDIN;
10	0	0	U
11	\N	N0	999999999999999L
\.

SELECT id, standard, reverse, mod21 FROM slips ORDER BY id;

-- The SQLSTATE, for clients that look at it.
DO $$
BEGIN
  INSERT INTO slips VALUES (12, '7', NULL, NULL);
EXCEPTION WHEN check_violation THEN
  RAISE NOTICE 'check_violation: %', SQLERRM;
END
$$;

-- The domains check what they are given, whatever the search path.
SET search_path = pg_catalog;
INSERT INTO public.slips VALUES (13, '12345675', NULL, NULL);
RESET search_path;
