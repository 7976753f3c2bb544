"""The SQLite extension through Python's sqlite3 module, loaded with enable_load_extension.

KEYLINE_SQLITE_EXTENSION names the built keyline.so, KEYLINE_SAMPLES the sample keylines
with the library's answers (tests/sample_keylines).
"""

import os
import sqlite3

import pytest

EXTENSION = os.environ["KEYLINE_SQLITE_EXTENSION"]
SAMPLES = os.environ["KEYLINE_SAMPLES"]


@pytest.fixture
def db():
    connection = sqlite3.connect(":memory:")
    connection.enable_load_extension(True)
    connection.load_extension(EXTENSION)
    connection.enable_load_extension(False)
    yield connection
    connection.close()


def one(db, sql, *parameters):
    return db.execute(sql, parameters).fetchone()[0]


@pytest.mark.parametrize(
    "scheme, keyline, outcome, check",
    [
        ("mod10", "79927398714", "passed", "4"),
        ("mod10", "79927398713", "invalid-check-digit", "4"),
        ("mod10", "12345674   ", "passed", "4"),
        ("mod10", "12 34", "invalid-characters", None),
        ("mod10-reverse", "79927398713", "passed", "3"),
        ("mod10-reverse", "AB/C3", "passed", "3"),
        ("mod21", "ABC12S", "passed", "S"),
        ("mod21", "ABC12s", "invalid-check-digit", "S"),
        ("mod21", "A1B2C3D4E5F6G7HE", "passed", "E"),
        ("mod21", "A1B2C3D4E5F6G7HEX", "too-long", None),
        ("mod21", "", "blank", "U"),  # an empty data part has a check character too
    ],
)
def test_worked_keylines(db, scheme, keyline, outcome, check):
    assert one(db, "SELECT keyline_verify(?, ?)", keyline, scheme) == outcome
    assert one(db, "SELECT keyline_is_valid(?, ?)", keyline, scheme) == (1 if outcome == "passed" else 0)
    data_part = keyline.rstrip(" ")[:-1]
    assert one(db, "SELECT keyline_check_character(?, ?)", data_part, scheme) == check


@pytest.mark.parametrize("function", ["keyline_verify", "keyline_is_valid", "keyline_check_character"])
@pytest.mark.parametrize("arguments", [(None, "mod10"), ("12345674", None), (None, None)])
def test_null_gives_null(db, function, arguments):
    assert one(db, f"SELECT {function}(?, ?)", *arguments) is None


@pytest.mark.parametrize(
    "keyline, outcome",
    [
        (b"12345674", "passed"),  # a BLOB is its bytes
        (b"1234\xe9", "invalid-check-digit"),
        (b"12\xc3\xa94", "invalid-characters"),  # in a BLOB, two bytes are two characters
        (12345674, "passed"),  # a number as SQLite writes it
        ("1234\u00e9", "invalid-check-digit"),  # in TEXT, one character however many bytes
        ("\u20ac" * 16, "invalid-characters"),
        ("\u20ac" * 17, "too-long"),
        ("     ", "blank"),
        ("1234\x004", "invalid-characters"),
        ("1" * 1_000_000, "too-long"),
        ("12345674" + " " * 1_000_000, "passed"),
        ("\u00e9" * 1_000_000, "too-long"),
    ],
)
def test_bad_input_has_an_answer(db, keyline, outcome):
    assert one(db, "SELECT keyline_verify(?, 'mod10')", keyline) == outcome


def test_agrees_with_the_library_on_the_samples(db):
    with open(SAMPLES, encoding="ascii", newline="\n") as lines:
        samples = [line.rstrip("\n").split("\t") for line in lines]
    assert len(samples) == 3000
    db.execute("CREATE TABLE samples (scheme, keyline, outcome, data_part, check_character)")
    db.executemany("INSERT INTO samples VALUES (?, ?, ?, ?, ?)", samples)
    differences = db.execute(
        "SELECT scheme, keyline FROM samples WHERE keyline_verify(keyline, scheme) <> outcome"
        " OR keyline_is_valid(keyline, scheme) <> (outcome = 'passed')"
        " OR coalesce(keyline_check_character(data_part, scheme), '') <> check_character"
    ).fetchall()
    assert differences == []


@pytest.mark.parametrize("function", ["keyline_verify", "keyline_is_valid", "keyline_check_character"])
@pytest.mark.parametrize("scheme", ["MOD10", "mod10_reverse", "", "luhn"])
def test_unknown_scheme_is_an_error_naming_the_valid_ones(db, function, scheme):
    with pytest.raises(sqlite3.OperationalError) as error:
        db.execute(f"SELECT {function}('12345674', ?)", (scheme,)).fetchall()
    assert f'{function}: unknown keyline scheme "{scheme}"' in str(error.value)
    assert "mod10, mod10-reverse, mod21" in str(error.value)


@pytest.mark.parametrize("call", ["keyline_verify('1')", "keyline_is_valid()", "keyline_check_character('1', 'mod10', 'x')"])
def test_wrong_argument_count_is_an_error(db, call):
    with pytest.raises(sqlite3.OperationalError, match="wrong number of arguments"):
        db.execute(f"SELECT {call}")


def test_deterministic_and_innocuous_in_a_schema(db):
    db.execute("PRAGMA trusted_schema = off")
    db.execute("CREATE TABLE slips (k TEXT CHECK (keyline_is_valid(k, 'mod21')))")
    db.execute("CREATE INDEX slips_outcome ON slips (keyline_verify(k, 'mod21'))")
    db.execute("INSERT INTO slips VALUES ('ABC12S')")
    with pytest.raises(sqlite3.IntegrityError, match="CHECK constraint failed"):
        db.execute("INSERT INTO slips VALUES ('ABC12T')")
    assert db.execute("SELECT k FROM slips WHERE keyline_verify(k, 'mod21') = 'passed'").fetchall() == [("ABC12S",)]
