-- The keyline extension, version 1.0: check characters of keylines, the coded lines of
-- payment slips, in the schemes mod10, mod10-reverse and mod21.

-- Only CREATE EXTENSION runs this file.
\echo Use "CREATE EXTENSION keyline" to load this file. \quit

-- Why a keyline passed or not, in the library's order and with its names.
CREATE TYPE keyline_outcome AS ENUM (
  'passed',               -- the typed check character is the computed one
  'invalid-check-digit',  -- a valid data part, but another check character was typed
  'invalid-characters',   -- the data part holds a character outside / 0-9 A-Z
  'blank',                -- nothing but spaces: there is no check character to verify
  'too-long'              -- more than 16 characters before the trailing spaces
);
COMMENT ON TYPE keyline_outcome IS 'why a keyline passed or not';

CREATE FUNCTION keyline_verify(keyline text, scheme text)
RETURNS keyline_outcome
AS 'MODULE_PATHNAME', 'keyline_verify'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION keyline_verify(text, text) IS
  'the outcome of verifying a keyline (data part, check character, any trailing spaces) in a scheme';

CREATE FUNCTION keyline_is_valid(keyline text, scheme text)
RETURNS boolean
AS 'MODULE_PATHNAME', 'keyline_is_valid'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION keyline_is_valid(text, text) IS
  'true exactly when keyline_verify gives passed';

CREATE FUNCTION keyline_check_character(data_part text, scheme text)
RETURNS text
AS 'MODULE_PATHNAME', 'keyline_check_character'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION keyline_check_character(text, text) IS
  'the check character of a data part; NULL for a character outside / 0-9 A-Z or more than 15 characters';

-- The check of the domains below: true, or an error naming the keyline, the scheme and
-- the outcome (SQLSTATE 23514, check_violation).
CREATE FUNCTION keyline_require_valid(keyline text, scheme text)
RETURNS boolean
AS 'MODULE_PATHNAME', 'keyline_require_valid'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION keyline_require_valid(text, text) IS
  'true for a keyline that passes; an error naming the scheme and the outcome for any other';

-- Columns that hold only valid keylines, one domain per scheme. NULL is allowed, as in
-- any domain; add NOT NULL to the column where it is not.
CREATE DOMAIN keyline_mod10 AS text
  CONSTRAINT keyline_mod10_valid CHECK (keyline_require_valid(VALUE, 'mod10'));
COMMENT ON DOMAIN keyline_mod10 IS 'a keyline that passes MOD 10 standard';

CREATE DOMAIN keyline_mod10_reverse AS text
  CONSTRAINT keyline_mod10_reverse_valid CHECK (keyline_require_valid(VALUE, 'mod10-reverse'));
COMMENT ON DOMAIN keyline_mod10_reverse IS 'a keyline that passes MOD 10 reverse';

CREATE DOMAIN keyline_mod21 AS text
  CONSTRAINT keyline_mod21_valid CHECK (keyline_require_valid(VALUE, 'mod21'));
COMMENT ON DOMAIN keyline_mod21 IS 'a keyline that passes MOD 21';
