-- The extension's functions in the sqlite3 shell (run_shell.sh loads it and the sample
-- keylines first; expected.out is what this prints).
.bail off
.headers on
.mode list
.nullvalue NULL

-- Worked keylines of each scheme: the outcome, is_valid, and the check character of the
-- keyline without its last character.
CREATE TABLE worked (scheme TEXT, keyline TEXT);
INSERT INTO worked VALUES
  ('mod10', '79927398714'), ('mod10', '79927398713'), ('mod10', '12345674'), ('mod10', '1234566'),
  ('mod10', 'N9N9N9N9N9N9N9N7'), ('mod10', '0'), ('mod10', '12 34'), ('mod10', 'abc1'),
  ('mod10', '12345674   '),
  ('mod10-reverse', '79927398713'), ('mod10-reverse', '79927398714'), ('mod10-reverse', 'AB/C3'),
  ('mod21', 'ABC12S'), ('mod21', 'ABC12T'), ('mod21', 'ABC12s'), ('mod21', 'U'),
  ('mod21', 'A1B2C3D4E5F6G7HE'), ('mod21', 'A1B2C3D4E5F6G7HEX');
SELECT scheme, '"' || keyline || '"' AS keyline, keyline_verify(keyline, scheme) AS outcome,
       keyline_is_valid(keyline, scheme) AS is_valid,
       keyline_check_character(substr(rtrim(keyline), 1, length(rtrim(keyline)) - 1), scheme) AS check_character
FROM worked;

-- NULL in gives NULL out; a number is read as SQLite writes it; a BLOB as its bytes.
SELECT keyline_verify(NULL, 'mod10') AS null_keyline, keyline_is_valid('U', NULL) AS null_scheme,
       keyline_check_character(NULL, NULL) AS both_null;
SELECT keyline_verify(12345674, 'mod10') AS integer, keyline_verify(x'3132333435363734', 'mod10') AS blob,
       keyline_verify(x'31323334e9', 'mod10') AS blob_byte_e9, keyline_check_character(x'414243', 'mod21') AS blob_data;

-- Bad input has an answer: empty, only spaces, characters outside ASCII (each one
-- character, as the Python package counts them), a megabyte of text.
WITH bad(name, keyline) AS (VALUES
  ('empty', ''),
  ('spaces', '     '),
  ('check character e-acute', '1234' || char(233)),
  ('data part with euro sign', '12' || char(8364) || '34'),
  ('16 e-acute', replace(hex(zeroblob(8)), '0', char(233))),
  ('17 e-acute', replace(hex(zeroblob(8)), '0', char(233)) || char(233)),
  ('a NUL character', '1234' || char(0) || '4'),
  ('a megabyte of digits', replace(hex(zeroblob(500000)), '0', '1')),
  ('a keyline and a megabyte of spaces', '12345674' || replace(hex(zeroblob(500000)), '0', ' ')),
  ('17 characters, a space 17th', '1234567890123456 7'))
SELECT name, keyline_verify(keyline, 'mod10') AS outcome, keyline_is_valid(keyline, 'mod10') AS is_valid,
       keyline_check_character(keyline, 'mod10') AS check_character_of_all
FROM bad;

-- Agreement with the library on the sample keylines: no line differs.
SELECT count(*) AS lines,
       sum(keyline_verify(keyline, scheme) <> outcome) AS verify_differs,
       sum(keyline_is_valid(keyline, scheme) <> (outcome = 'passed')) AS is_valid_differs,
       sum(coalesce(keyline_check_character(data_part, scheme), '') <> check_character) AS check_character_differs
FROM samples;

-- Deterministic, so usable in an index; innocuous, so usable in a schema's CHECK even
-- where the schema is not trusted.
PRAGMA trusted_schema = off;
CREATE TABLE slips (k TEXT CHECK (keyline_is_valid(k, 'mod21')));
CREATE INDEX slips_outcome ON slips (keyline_verify(k, 'mod21'));
INSERT INTO slips VALUES ('ABC12S');
INSERT INTO slips VALUES ('ABC12T');
SELECT k FROM slips;

-- Errors: an unknown scheme (named exactly as the tool names it), a wrong number of arguments.
SELECT keyline_verify('12345674', 'MOD10');
SELECT keyline_is_valid('12345674', 'mod10_reverse');
SELECT keyline_check_character('1234567', '');
SELECT keyline_verify('12345674');
SELECT keyline_is_valid('12345674', 'mod10', 'mod21');
