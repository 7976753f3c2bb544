"""MOD 10 reverse, the Luhn algorithm: a decimal check digit over digits, "/" and the letters A to Z.

    >>> from keyline import mod10_reverse as luhn
    >>> luhn.is_valid("79927398713")
    True
    >>> luhn.calc_check_digit("7992739871")
    '3'

The verbs are python-stdnum's; see the package's docstring for the rules they share.
"""

from keyline import _keyline, _verbs
from keyline._outcome import Verification

_scheme = _keyline.mod10_reverse

#: the scheme's name in keyline.schemes and on the command line
name: str = _scheme.name
#: the scheme's name for people
title: str = _scheme.title

#: True for a str that is a valid keyline, False for anything else (a non-str included).
is_valid = _scheme.is_valid


def validate(keyline: str) -> str:
    """Return the keyline without its trailing spaces if it passes MOD 10 reverse.

    Raises InvalidChecksum for a wrong check character, InvalidFormat for a character
    outside the keyline characters or a blank keyline, InvalidLength past 16 characters,
    and TypeError for a non-str."""
    return _verbs.validate(_scheme, keyline)


def calc_check_digit(data: str) -> str:
    """Return the MOD 10 reverse check digit of a data part (at most 15 characters).

    Raises InvalidFormat for a character outside the keyline characters (a space
    included), InvalidLength past 15 characters, and TypeError for a non-str."""
    return _verbs.calc_check_digit(_scheme, data)


def verify(keyline: str) -> Verification:
    """Return the library's answer for a keyline in MOD 10 reverse; TypeError for a non-str."""
    return _verbs.verify(_scheme, keyline)
