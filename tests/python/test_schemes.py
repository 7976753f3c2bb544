"""The verbs of each scheme module on worked keylines, and how their answers fit together."""

import pytest

import keyline
from keyline import Outcome, mod10, mod10_reverse, mod21

MODULES = {"mod10": mod10, "mod10-reverse": mod10_reverse, "mod21": mod21}

# module, keyline as typed, outcome, computed check character (None where none is)
WORKED = [
    (mod10, "12345674", Outcome.PASSED, "4"),
    (mod10, "79927398714", Outcome.PASSED, "4"),
    (mod10, "79927398713", Outcome.INVALID_CHECK_DIGIT, "4"),
    (mod10, "N9N9N9N9N9N9N9N7", Outcome.PASSED, "7"),
    (mod10, "ABC0", Outcome.PASSED, "0"),
    (mod10, "0", Outcome.PASSED, "0"),
    (mod10, "1234d", Outcome.INVALID_CHECK_DIGIT, "6"),
    (mod10, "12 34", Outcome.INVALID_CHARACTERS, None),
    (mod10_reverse, "79927398713", Outcome.PASSED, "3"),
    (mod10_reverse, "79927398714", Outcome.INVALID_CHECK_DIGIT, "3"),
    (mod10_reverse, "AB/C3", Outcome.PASSED, "3"),
    (mod10_reverse, "9O8", Outcome.PASSED, "8"),
    (mod10_reverse, " 1234", Outcome.INVALID_CHARACTERS, None),
    (mod21, "ABC12S", Outcome.PASSED, "S"),
    (mod21, "ABC12T", Outcome.INVALID_CHECK_DIGIT, "S"),
    (mod21, "ABC12s", Outcome.INVALID_CHECK_DIGIT, "S"),  # no case folding
    (mod21, "AB/CB", Outcome.PASSED, "B"),
    (mod21, "U", Outcome.PASSED, "U"),
    (mod21, "A1B2C3D4E5F6G7HE", Outcome.PASSED, "E"),
    (mod21, "ABc12S", Outcome.INVALID_CHARACTERS, None),
    (mod21, "ABC12S   ", Outcome.PASSED, "S"),  # trailing spaces are not part of a keyline
    (mod21, "", Outcome.BLANK, None),
    (mod21, " " * 40, Outcome.BLANK, None),
    (mod21, "1" * 17, Outcome.TOO_LONG, None),
    (mod21, "  " + "1" * 15, Outcome.TOO_LONG, None),
]


@pytest.mark.parametrize("module, text, outcome, check", WORKED)
def test_worked_keylines(module, text, outcome, check):
    verification = module.verify(text)
    assert verification.outcome is outcome
    assert verification.check_character == check
    assert verification.length == len(text.rstrip(" "))
    assert module.is_valid(text) is (outcome == Outcome.PASSED)
    if check is not None:
        # The check character is computed from the characters in front of the typed one.
        assert verification.data_part == text.rstrip(" ")[:-1]
        assert module.calc_check_digit(verification.data_part) == check


EXPECTED_ERRORS = {
    Outcome.INVALID_CHECK_DIGIT: keyline.InvalidChecksum,
    Outcome.INVALID_CHARACTERS: keyline.InvalidFormat,
    Outcome.BLANK: keyline.InvalidFormat,
    Outcome.TOO_LONG: keyline.InvalidLength,
}


@pytest.mark.parametrize("module, text, outcome, check", WORKED)
def test_validate_returns_the_keyline_or_raises_the_outcomes_kind(module, text, outcome, check):
    if outcome == Outcome.PASSED:
        assert module.validate(text) == text.rstrip(" ")
    else:
        with pytest.raises(EXPECTED_ERRORS[outcome]) as raised:
            module.validate(text)
        assert str(raised.value)


def test_the_readme_example():
    assert mod21.calc_check_digit("ABC12") == "S"
    assert mod10.is_valid("12345674")
    assert mod10_reverse.is_valid("79927398713") and not mod10_reverse.is_valid("79927398714")


@pytest.mark.parametrize("module", MODULES.values())
@pytest.mark.parametrize(
    "data, error",
    [
        ("1" * 16, keyline.InvalidLength),
        ("1" * 1_000_000, keyline.InvalidLength),
        ("12 3", keyline.InvalidFormat),
        ("123 ", keyline.InvalidFormat),  # a data part is taken as it stands
        ("abc", keyline.InvalidFormat),
        ("12\x003", keyline.InvalidFormat),
        ("12é", keyline.InvalidFormat),
    ],
)
def test_calc_check_digit_of_a_data_part_without_one(module, data, error):
    with pytest.raises(error):
        module.calc_check_digit(data)


@pytest.mark.parametrize("module", MODULES.values())
def test_every_data_part_with_its_check_character_is_valid(module):
    for data in ["", "0", "/", "Z", "1234567", "A1B2C3D4E5F6G7H", "/" * 15, "9" * 15]:
        check = module.calc_check_digit(data)
        assert module.validate(data + check) == data + check
        wrong = [c for c in "0123456789ABCDEFGHIJKLMNOPQRSTU" if c != check]
        assert not any(module.is_valid(data + c) for c in wrong)


def test_outside_ascii_is_an_invalid_character_counted_as_one():
    # "é" is two bytes in UTF-8: the keyline still has 16 characters, not 17.
    text = "é" + "1" * 15
    verification = mod21.verify(text)
    assert verification.outcome is Outcome.INVALID_CHARACTERS
    assert verification.length == 16
    assert mod21.verify("ABC12" + "\u0160").outcome is Outcome.INVALID_CHECK_DIGIT  # Š is not S
    # A no-break space is no space: it is the typed check character here, not a trailing space.
    assert mod21.verify("ABC12S\u00a0")[:2] == (Outcome.INVALID_CHECK_DIGIT, 7)
    assert not mod21.is_valid("ABC12S\u00a0")


def test_scheme_modules_and_names():
    assert keyline.schemes == ("mod10", "mod10-reverse", "mod21")
    for name, module in MODULES.items():
        assert module.name == name
    assert (mod10.title, mod10_reverse.title, mod21.title) == ("MOD 10 standard", "MOD 10 reverse", "MOD 21")


def test_outcome_is_the_librarys():
    from keyline import _keyline

    # Numbers and names as the library has them ("invalid-check-digit" is INVALID_CHECK_DIGIT).
    assert [outcome.name.lower().replace("_", "-") for outcome in Outcome] == list(_keyline.outcome_names)
    assert [int(outcome) for outcome in Outcome] == list(range(len(_keyline.outcome_names)))


def test_errors_are_stdnums_kinds_of_value_error():
    for kind in (keyline.InvalidChecksum, keyline.InvalidFormat, keyline.InvalidLength):
        assert issubclass(kind, keyline.ValidationError)
    assert issubclass(keyline.ValidationError, ValueError)
    assert issubclass(keyline.InvalidLength, keyline.InvalidFormat)
    assert str(keyline.InvalidFormat()) == keyline.InvalidFormat.message
