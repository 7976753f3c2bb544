"""Check characters of keylines, the coded lines printed on payment slips.

A keyline is its data part (at most 15 characters of "/", 0-9 and A-Z) followed by its
check character; trailing spaces are not part of it. One module per scheme, with the verbs
of python-stdnum:

    >>> from keyline import mod21
    >>> mod21.calc_check_digit("ABC12")
    'S'
    >>> mod21.is_valid("ABC12S"), mod21.is_valid("ABC12T")
    (True, False)

keyline.mod10 (MOD 10 standard), keyline.mod10_reverse (MOD 10 reverse, the Luhn
algorithm) and keyline.mod21 each have validate, is_valid, calc_check_digit and verify.
verify_lines and calc_check_digits take whole buffers of lines at once.

The rules are the library's, and differ from python-stdnum's where it has others:
nothing is folded to upper case or stripped but trailing spaces ("79927398713  " is
valid; a leading space is an invalid character); a keyline holds at most 16 characters
(InvalidLength past that); "" and all-space keylines are blank (InvalidFormat), while an
empty data part has a check character ("0" in MOD 10 reverse, so "0" is a valid keyline);
a str outside ASCII is an invalid keyline like any other str, counted in characters.
Only a str is a keyline: is_valid is False for None, numbers, bytes and anything else
that is not a str, as stdnum's is_valid is False for what it cannot validate; validate,
calc_check_digit and verify raise TypeError for them.

verify_lines and calc_check_digits take the library's lines: a line ends at LF or CR LF
(a CR just before the end of the data ends the last line too), and a blank line, empty
or of spaces and tabs, is BLANK and has no check character.
"""

from keyline import _keyline
from keyline._errors import InvalidChecksum, InvalidFormat, InvalidLength, ValidationError
from keyline._lines import calc_check_digits, verify_lines
from keyline._outcome import Outcome, Verification
from keyline import mod10, mod10_reverse, mod21

#: The version of the package, which is the keyline library's: "MAJOR.MINOR.PATCH".
__version__: str = _keyline.__version__

#: The schemes' names, as the command line has them and verify_lines takes them.
schemes: "tuple[str, ...]" = _keyline.schemes

__all__ = [
    "InvalidChecksum",
    "InvalidFormat",
    "InvalidLength",
    "Outcome",
    "ValidationError",
    "Verification",
    "calc_check_digits",
    "mod10",
    "mod10_reverse",
    "mod21",
    "schemes",
    "verify_lines",
]
