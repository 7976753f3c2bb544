-- The functions in databases whose encoding is not UTF-8: a character outside ASCII is one
-- character that no scheme takes, whatever its bytes; in SQL_ASCII every byte is one.
\set original :DBNAME
CREATE DATABASE keyline_latin1 TEMPLATE template0 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C';
CREATE DATABASE keyline_sql_ascii TEMPLATE template0 ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C';

\c keyline_latin1
CREATE EXTENSION keyline;
SELECT name, keyline_verify(keyline, 'mod10'), keyline_check_character(keyline, 'mod21') AS check_character
FROM (VALUES
  ('ASCII keyline', '12345674'),
  ('check character e-acute', '1234' || chr(233)),
  ('data part with e-acute', chr(233) || '0'),
  ('16 y-diaeresis', repeat(chr(255), 16)),
  ('17 y-diaeresis', repeat(chr(255), 17)),
  ('a megabyte of e-acute', repeat(chr(233), 1000000))
) AS cases(name, keyline);
CREATE TABLE slips (k keyline_mod10);
INSERT INTO slips VALUES ('12345674');
-- The message would show the keyline in the client's encoding: only the SQLSTATE here.
DO $$
BEGIN
  INSERT INTO slips VALUES ('1234567' || chr(233));
EXCEPTION WHEN check_violation THEN
  RAISE NOTICE 'refused';
END
$$;
SELECT count(*) FROM slips;

\c keyline_sql_ascii
CREATE EXTENSION keyline;
SELECT name, keyline_verify(keyline::text, 'mod21'), keyline_check_character(keyline::text, 'mod21') AS check_character
FROM (VALUES
  ('ASCII keyline', 'ABC12S'),
  ('check character byte 0xe9', convert_from('\x4142433132e9'::bytea, 'SQL_ASCII')),
  ('8 two-byte UTF-8 characters are 16 bytes', convert_from(decode(repeat('c3a9', 8), 'hex'), 'SQL_ASCII')),
  ('9 two-byte UTF-8 characters are 18 bytes', convert_from(decode(repeat('c3a9', 9), 'hex'), 'SQL_ASCII'))
) AS cases(name, keyline);

\c :original
DROP DATABASE keyline_latin1;
DROP DATABASE keyline_sql_ascii;
