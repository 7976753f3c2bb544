"""Whole buffers of newline-separated lines through the library's batch kernel."""

from array import array
from typing import TYPE_CHECKING

from keyline import _keyline

if TYPE_CHECKING:
    from _typeshed import ReadableBuffer


def verify_lines(scheme: str, data: "ReadableBuffer") -> "array[int]":
    """Return the outcome of every newline-separated line of data, as array('B').

    scheme is a name from keyline.schemes; data any contiguous bytes-like object (bytes,
    bytearray, memoryview, mmap). Each line is verified without its newline, as is_valid
    does: trailing spaces are not part of it, an empty or all-space line is BLANK, one
    longer than 16 characters TOO_LONG. A text that ends in a newline has no empty line
    after it. Item i is the keyline.Outcome number of line i. The work runs with the GIL
    released, over the widest vector unit the processor has.

    Raises ValueError for an unknown scheme or a non-contiguous buffer, TypeError for a
    scheme that is not a str or data that is not bytes-like (a str included: encode it)."""
    return _keyline.verify_lines(scheme, data)


def calc_check_digits(scheme: str, data: "ReadableBuffer") -> bytes:
    """Return the check character of every newline-separated line of data, one byte each.

    Each line, without its newline, is taken as a data part as it stands (a space is an
    invalid character, as calc_check_digit has it). Byte i is the check character of line
    i, or b"\\0" where it has none (a character outside the keyline characters, or more
    than 15 characters). Arguments and errors are those of verify_lines."""
    return _keyline.calc_check_digits(scheme, data)
