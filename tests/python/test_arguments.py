"""What a Python caller may pass by mistake: a clear TypeError or ValueError, never a crash
and never an answer for something that is no keyline."""

import pytest

import keyline
from keyline import Outcome, mod10, mod10_reverse, mod21

MODULES = [mod10, mod10_reverse, mod21]
VERBS = ["validate", "calc_check_digit", "verify"]
# Values that would pass, or have a check character, were they taken as text.
NOT_STR = [None, 12345674, 7.0, b"12345674", bytearray(b"0"), ["0"], memoryview(b"0")]


@pytest.mark.parametrize("module", MODULES)
@pytest.mark.parametrize("verb", VERBS)
@pytest.mark.parametrize("value", NOT_STR, ids=lambda value: type(value).__name__)
def test_only_a_str_is_a_keyline(module, verb, value):
    with pytest.raises(TypeError):
        getattr(module, verb)(value)


@pytest.mark.parametrize("module", MODULES)
@pytest.mark.parametrize("value", NOT_STR + [True, object(), ("1", "2")], ids=lambda value: type(value).__name__)
def test_is_valid_is_false_for_anything_not_a_str(module, value):
    """As python-stdnum's is_valid: a question of validity, answered for any value."""
    assert module.is_valid(value) is False


class Keyline(str):
    pass


# str that are no valid keyline, with the ValidationError validate raises for them
INVALID = [
    ("12345674\x00", keyline.InvalidChecksum),  # NUL typed as the check character
    ("1234\x005674", keyline.InvalidFormat),
    ("١٢٣٤٥٦٧٤", keyline.InvalidFormat),  # digits outside ASCII
    ("\ud800" * 3, keyline.InvalidFormat),  # lone surrogates
    ("😀" * 16, keyline.InvalidFormat),
    ("😀" * 17, keyline.InvalidLength),
    ("1" * 1_000_000, keyline.InvalidLength),
    ("é" * 1_000_000, keyline.InvalidLength),
    (" " * 1_000_000, keyline.InvalidFormat),
]


@pytest.mark.parametrize("module", MODULES)
@pytest.mark.parametrize("text, error", INVALID, ids=lambda value: repr(value)[:20])
def test_a_str_that_is_no_keyline(module, text, error):
    assert module.is_valid(text) is False
    with pytest.raises(error):
        module.validate(text)
    assert module.verify(text).outcome != Outcome.PASSED


def test_a_str_subclass_is_a_str():
    assert mod21.is_valid(Keyline("ABC12S"))
    assert mod21.validate(Keyline("ABC12S ")) == "ABC12S"


@pytest.mark.parametrize("function", [keyline.verify_lines, keyline.calc_check_digits])
@pytest.mark.parametrize(
    "scheme, data, error",
    [
        ("MOD21", b"ABC12S", ValueError),  # names are matched exactly
        ("mod10_reverse", b"0", ValueError),
        ("", b"0", ValueError),
        (None, b"0", TypeError),
        (2, b"0", TypeError),
        (b"mod21", b"0", TypeError),
        ("mod21", "ABC12S", TypeError),  # a str has no bytes of its own
        ("mod21", None, TypeError),
        ("mod21", 7, TypeError),
        ("mod21", [65, 10], TypeError),
        ("mod21", memoryview(b"ABC12S\nABC12S")[::2], ValueError),  # not contiguous
    ],
    ids=repr,
)
def test_bad_arguments_of_the_line_functions(function, scheme, data, error):
    with pytest.raises(error):
        function(scheme, data)
