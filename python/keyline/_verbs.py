"""validate, calc_check_digit and verify for any scheme, over one of the extension's scheme
modules (keyline._keyline.mod21 and so on); the modules mod10, mod10_reverse and mod21 bind
them to their scheme. is_valid needs nothing of this: it is the extension's own function."""

from __future__ import annotations

from typing import TYPE_CHECKING, NoReturn

from keyline import _keyline
from keyline._errors import InvalidChecksum, InvalidFormat, InvalidLength
from keyline._outcome import Outcome, Verification

if TYPE_CHECKING:
    from keyline._keyline import SchemeModule


def _require_str(function: str, value: object) -> None:
    """TypeError unless value is a str: only a str is a keyline or a data part."""
    if not isinstance(value, str):
        raise TypeError(f"{function}() takes a str, not {type(value).__name__}")


def _raise_for(verification: Verification, keyline: str) -> NoReturn:
    """Raise the ValidationError of the outcome of a keyline that did not pass."""
    outcome = verification.outcome
    if outcome == Outcome.INVALID_CHECK_DIGIT:
        typed = keyline[verification.length - 1]
        raise InvalidChecksum(f"the check character is {verification.check_character!r}, not {typed!r}")
    if outcome == Outcome.INVALID_CHARACTERS:
        raise InvalidFormat(f"the keyline holds a character other than {_keyline.keyline_characters!r} "
                            "in front of its check character")
    if outcome == Outcome.BLANK:
        raise InvalidFormat("the keyline is blank")
    if outcome == Outcome.TOO_LONG:
        raise InvalidLength(f"the keyline has {verification.length} characters, "
                            f"more than {_keyline.keyline_width}")
    raise ValueError(f"the library answered {outcome!r}")


def verify(scheme: SchemeModule, keyline: str) -> Verification:
    """The library's answer for the keyline in the scheme."""
    _require_str("verify", keyline)
    outcome, length, data_part, check_character = scheme.verify(keyline)
    return Verification(Outcome(outcome), length, data_part, check_character)


def validate(scheme: SchemeModule, keyline: str) -> str:
    """The keyline without its trailing spaces if it passes; else the ValidationError that says why."""
    _require_str("validate", keyline)
    verification = verify(scheme, keyline)
    if verification.outcome == Outcome.PASSED:
        return keyline[:verification.length]
    _raise_for(verification, keyline)


def calc_check_digit(scheme: SchemeModule, data: str) -> str:
    """The check character of a data part; InvalidLength or InvalidFormat where it has none."""
    _require_str("calc_check_digit", data)
    check_character = scheme.check_character(data)
    if check_character is not None:
        return check_character
    if len(data) > _keyline.data_part_width:
        raise InvalidLength(f"the data part has {len(data)} characters, more than {_keyline.data_part_width}")
    raise InvalidFormat(f"the data part holds a character other than {_keyline.keyline_characters!r}")
