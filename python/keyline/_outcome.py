"""The library's outcomes of verifying a keyline, and its answer for one keyline."""

from enum import IntEnum
from typing import NamedTuple, Optional


class Outcome(IntEnum):
    """Why a keyline passed or not; the numbers are the library's, as verify_lines gives them."""

    PASSED = 0  #: the typed check character is the computed one
    INVALID_CHECK_DIGIT = 1  #: a valid data part, but another check character was typed
    INVALID_CHARACTERS = 2  #: the data part holds a character outside keyline_characters
    BLANK = 3  #: nothing but spaces (or nothing): there is no check character to verify
    TOO_LONG = 4  #: more than 16 characters before the trailing spaces
    UNKNOWN_SCHEME = 5  #: never from Python: a scheme name that is none is a ValueError


class Verification(NamedTuple):
    """The library's answer for one keyline, from verify."""

    #: why the keyline passed or not
    outcome: Outcome
    #: characters up to the last one that is not a space; 0 for a blank keyline
    length: int
    #: the characters before the check character; empty for a blank or too long keyline
    data_part: str
    #: the check character computed from the data part; None where none was computed
    #: (only PASSED and INVALID_CHECK_DIGIT have one)
    check_character: Optional[str]
