"""MOD 21: a check letter A to U over digits, "/" and the letters A to Z.

    >>> from keyline import mod21
    >>> mod21.is_valid("ABC12S")
    True
    >>> mod21.calc_check_digit("ABC12")
    'S'

The verbs are python-stdnum's; see the package's docstring for the rules they share.
"""

from keyline import _keyline, _verbs
from keyline._outcome import Verification

_scheme = _keyline.mod21

#: the scheme's name in keyline.schemes and on the command line
name: str = _scheme.name
#: the scheme's name for people
title: str = _scheme.title

#: True for a str that is a valid keyline, False for anything else (a non-str included).
is_valid = _scheme.is_valid


def validate(keyline: str) -> str:
    """Return the keyline without its trailing spaces if it passes MOD 21.

    Raises InvalidChecksum for a wrong check character, InvalidFormat for a character
    outside the keyline characters or a blank keyline, InvalidLength past 16 characters,
    and TypeError for a non-str."""
    return _verbs.validate(_scheme, keyline)


def calc_check_digit(data: str) -> str:
    """Return the MOD 21 check character of a data part (at most 15 characters).

    Raises InvalidFormat for a character outside the keyline characters (a space
    included), InvalidLength past 15 characters, and TypeError for a non-str."""
    return _verbs.calc_check_digit(_scheme, data)


def verify(keyline: str) -> Verification:
    """Return the library's answer for a keyline in MOD 21; TypeError for a non-str."""
    return _verbs.verify(_scheme, keyline)
