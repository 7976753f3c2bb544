-- The three functions on worked keylines of each scheme, NULLs, bad input and scheme names.
CREATE EXTENSION keyline;

-- Every function is immutable, strict and parallel safe.
SELECT p.proname, p.provolatile, p.proisstrict, p.proparallel
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'keyline'
ORDER BY p.proname;

-- The outcomes in the library's order, with the tool's names.
SELECT enum_range(NULL::keyline_outcome);

-- Worked keylines: the outcome, is_valid, and the check character of the keyline
-- without its last character.
CREATE TABLE worked (scheme text, keyline text);
INSERT INTO worked VALUES
  ('mod10', '79927398714'), ('mod10', '79927398713'), ('mod10', '12345674'), ('mod10', '1234569'),
  ('mod10', '1234566'), ('mod10', 'ABC0'), ('mod10', 'N9N9N9N9N9N9N9N7'), ('mod10', '0'),
  ('mod10', '7'), ('mod10', '12 34'), ('mod10', 'abc1'), ('mod10', '1234A'), ('mod10', '  1234'),
  ('mod10', '12345674   '),
  ('mod10-reverse', '79927398713'), ('mod10-reverse', '79927398714'), ('mod10-reverse', '1234566'),
  ('mod10-reverse', '9O8'), ('mod10-reverse', 'AB/C3'), ('mod10-reverse', '7'),
  ('mod21', 'ABC12S'), ('mod21', 'ABC12T'), ('mod21', 'ABC12s'), ('mod21', 'AB/CB'), ('mod21', 'U'),
  ('mod21', 'A'), ('mod21', 'A1B2C3D4E5F6G7HE'), ('mod21', '999999999999999L'), ('mod21', 'XY Z1'),
  ('mod21', 'A1B2C3D4E5F6G7HEX');
SELECT scheme, '"' || keyline || '"' AS keyline, keyline_verify(keyline, scheme),
       keyline_is_valid(keyline, scheme),
       keyline_check_character(left(rtrim(keyline), -1), scheme) AS check_character
FROM worked;

-- NULL in gives NULL out, for either argument.
SELECT keyline_verify(NULL, 'mod10') IS NULL AS verify_null_keyline,
       keyline_verify('12345674', NULL) IS NULL AS verify_null_scheme,
       keyline_is_valid(NULL, 'mod21') IS NULL AS is_valid_null_keyline,
       keyline_is_valid('U', NULL) IS NULL AS is_valid_null_scheme,
       keyline_check_character(NULL, 'mod10') IS NULL AS check_null_data_part,
       keyline_check_character('123', NULL) IS NULL AS check_null_scheme;

-- Bad input has an answer: empty, only spaces, control characters, characters outside
-- ASCII (each one character, as the Python package counts them), a megabyte of text.
SELECT name, keyline_verify(keyline, 'mod10'), keyline_is_valid(keyline, 'mod10'),
       keyline_check_character(keyline, 'mod10') AS check_character_of_all
FROM (VALUES
  ('empty', ''),
  ('spaces', '     '),
  ('tab and newline', E'1234\t5\n'),
  ('check character e-acute', '1234' || chr(233)),
  ('data part with e-acute', chr(233) || '0'),
  ('data part with euro sign', '12' || chr(8364) || '34'),
  ('16 e-acute', repeat(chr(233), 16)),
  ('17 e-acute', repeat(chr(233), 17)),
  ('16 euro signs and spaces', repeat(chr(8364), 16) || '   '),
  ('15 digits and e-acute, spaces after', '123456789012345' || chr(233) || repeat(' ', 40)),
  ('a megabyte of digits', repeat('1', 1000000)),
  ('a keyline and a megabyte of spaces', '12345674' || repeat(' ', 1000000)),
  ('17 characters, a space 17th', '1234567890123456 7'),
  ('a megabyte of e-acute', repeat(chr(233), 1000000))
) AS bad(name, keyline);

-- The check character of data parts of every length up to 15, and none past it.
SELECT n, keyline_check_character(left('123456789012345678', n), 'mod10') AS mod10,
       keyline_check_character(left('123456789012345678', n), 'mod10-reverse') AS mod10_reverse,
       keyline_check_character(left('ABCDEFGHIJKLMNOPQR', n), 'mod21') AS mod21
FROM generate_series(0, 17) AS n;
-- A data part is taken as it stands: a space is one of its characters.
SELECT keyline_check_character('1234567 ', 'mod10') IS NULL AS trailing_space,
       keyline_check_character('abc', 'mod21') IS NULL AS lower_case;

-- A scheme is named exactly as the tool names it; anything else is invalid_parameter_value
-- with a hint that lists the valid names.
SELECT keyline_verify('12345674', 'MOD10');
SELECT keyline_is_valid('12345674', 'mod10 ');
SELECT keyline_check_character('1234567', 'mod10_reverse');
SELECT keyline_require_valid('12345674', '');
SELECT keyline_verify('12345674', repeat('x', 200));
DO $$
DECLARE
  call text;
BEGIN
  FOREACH call IN ARRAY ARRAY[
    $q$SELECT keyline_verify('1', 'mod11')$q$, $q$SELECT keyline_is_valid('1', 'Mod21')$q$,
    $q$SELECT keyline_check_character('1', 'luhn')$q$, $q$SELECT keyline_require_valid('1', 'mod')$q$]
  LOOP
    BEGIN
      EXECUTE call;
      RAISE NOTICE 'no error from %', call;
    EXCEPTION WHEN invalid_parameter_value THEN
      RAISE NOTICE '22023 from %', call;
    END;
  END LOOP;
END
$$;

-- A scheme that changes from row to row is read for each row.
SELECT scheme, keyline_verify('79927398713', scheme)
FROM (VALUES ('mod10'), ('mod10-reverse'), ('mod21'), ('mod10-reverse')) AS s(scheme);

-- A scheme given as a parameter is read again at each execution of a prepared statement.
SET plan_cache_mode = force_generic_plan;
PREPARE verify_in(text, text) AS SELECT keyline_verify($1, $2), keyline_is_valid($1, $2);
EXECUTE verify_in('79927398713', 'mod10');
EXECUTE verify_in('79927398713', 'mod10-reverse');
EXECUTE verify_in('79927398713', 'mod11');
DEALLOCATE verify_in;
RESET plan_cache_mode;
