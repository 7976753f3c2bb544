# The extension module built from python/*.cpp; the package's modules are its users.
from array import array
from typing import Optional, Protocol, Tuple

from _typeshed import ReadableBuffer

class SchemeModule(Protocol):
    """The extension's functions of one scheme."""

    name: str
    title: str
    def is_valid(self, keyline: object, /) -> bool: ...
    # (outcome number, length, data part, check character or None)
    def verify(self, keyline: str) -> Tuple[int, int, str, Optional[str]]: ...
    def check_character(self, data_part: str) -> Optional[str]: ...

mod10: SchemeModule
mod10_reverse: SchemeModule
mod21: SchemeModule

__version__: str
schemes: Tuple[str, ...]
outcome_names: Tuple[str, ...]
keyline_width: int
data_part_width: int
keyline_characters: str

def verify_lines(scheme: str, data: ReadableBuffer) -> array[int]: ...
def calc_check_digits(scheme: str, data: ReadableBuffer) -> bytes: ...
def batch_path() -> str: ...
