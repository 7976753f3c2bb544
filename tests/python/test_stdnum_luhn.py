"""keyline.mod10_reverse against python-stdnum's Luhn module on digit strings, and the
cases where the library's rules are not stdnum's."""

import random

import pytest

luhn = pytest.importorskip("stdnum.luhn")
from stdnum import exceptions as stdnum_errors  # noqa: E402

import keyline  # noqa: E402
from keyline import mod10_reverse  # noqa: E402


def digit_strings(lengths, count_each, seed):
    generator = random.Random(seed)
    for length in lengths:
        for _ in range(count_each):
            yield "".join(generator.choice("0123456789") for _ in range(length))


def error_kind(verb, text):
    """The name of the exception kind the verb raises for text, None if it raises none."""
    try:
        verb(text)
    except (keyline.ValidationError, stdnum_errors.ValidationError) as error:
        return type(error).__name__
    return None


@pytest.mark.parametrize("length", range(0, 16))
def test_calc_check_digit_agrees(length):
    for data in digit_strings([length], 200, seed=length):
        assert mod10_reverse.calc_check_digit(data) == luhn.calc_check_digit(data), data


@pytest.mark.parametrize("length", range(1, 17))
def test_is_valid_and_validate_agree(length):
    # Half of them valid: a random data part with its own check digit.
    keylines = list(digit_strings([length], 200, seed=100 + length))
    keylines += [data[:-1] + luhn.calc_check_digit(data[:-1]) for data in keylines[::2]]
    for text in keylines:
        assert mod10_reverse.is_valid(text) == luhn.is_valid(text), text
        assert error_kind(mod10_reverse.validate, text) == error_kind(luhn.validate, text), text


@pytest.mark.parametrize("text", ["", "12a4", "1234-5", "-1", "٣1"])
def test_the_same_format_errors(text):
    assert error_kind(mod10_reverse.validate, text) == error_kind(luhn.validate, text) == "InvalidFormat"


SEVENTEEN_DIGITS = "7" * 16 + luhn.calc_check_digit("7" * 16)


@pytest.mark.parametrize(
    "text, stdnum_answer, library_answer",
    [
        ("79927398713   ", "InvalidFormat", None),  # trailing spaces are not part of a keyline
        (SEVENTEEN_DIGITS, None, "InvalidLength"),  # at most 16 characters
        ("A8", "InvalidFormat", None),  # letters are keyline characters, with their value
        # A last character is the check character as typed, whatever it is.
        ("7٣", "InvalidFormat", "InvalidChecksum"),
    ],
)
def test_where_the_library_differs(text, stdnum_answer, library_answer):
    assert error_kind(luhn.validate, text) == stdnum_answer
    assert error_kind(mod10_reverse.validate, text) == library_answer
