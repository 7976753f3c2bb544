"""Whole buffers of newline-separated lines through the library's batch kernel."""

from array import array
from typing import TYPE_CHECKING

from keyline import _keyline

if TYPE_CHECKING:
    from _typeshed import ReadableBuffer


def verify_lines(scheme: str, data: "ReadableBuffer") -> "array[int]":
    """Return the outcome of every line of data, as array('B').

    scheme is a name from keyline.schemes; data any contiguous bytes-like object (bytes,
    bytearray, memoryview, mmap). A line ends at LF or CR LF, and the last one may end at
    the end of the data instead, a CR just before it included; a CR anywhere else is a
    character of the line. A text that ends in a LF has no empty line after it. Each line
    is verified without its end, as is_valid does (trailing spaces are not part of it,
    one longer than 16 characters is TOO_LONG), but a blank line, empty or of nothing but
    spaces and tabs, is BLANK. Item i is the keyline.Outcome number of line i. The work
    runs with the GIL released, over the widest vector unit the processor has; a buffer
    that another thread changes meanwhile gets answers for the lines as they were read,
    and fewer of them where lines were lost.

    Raises ValueError for an unknown scheme or a non-contiguous buffer, TypeError for a
    scheme that is not a str or data that is not bytes-like (a str included: encode it)."""
    return _keyline.verify_lines(scheme, data)


def calc_check_digits(scheme: str, data: "ReadableBuffer") -> bytes:
    """Return the check character of every line of data, one byte each.

    Lines are those of verify_lines. Each line, without its end and its trailing spaces,
    is taken as a data part (any other space is an invalid character, as calc_check_digit
    has it). Byte i is the check character of line i, or b"\\0" where it has none (a
    blank line, a character outside the keyline characters, or more than 15 characters).
    Arguments and errors are those of verify_lines."""
    return _keyline.calc_check_digits(scheme, data)
