"""verify_lines and calc_check_digits against the verbs of one keyline, line by line."""

import mmap
import random
from array import array

import pytest

import keyline
from keyline import Outcome, mod10, mod10_reverse, mod21

MODULES = {"mod10": mod10, "mod10-reverse": mod10_reverse, "mod21": mod21}


def lines_of(text):
    """The lines the library goes through, each without its end (LF, CR LF, or a CR at the
    very end of the text): no empty line after a last newline."""
    lines = text.split(b"\n")
    lines = lines[:-1] if text.endswith(b"\n") else lines
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def is_blank(line):
    return line.strip(b" \t") == b""


def expected_outcomes(module, text):
    return [Outcome.BLANK if is_blank(line) else int(module.verify(line.decode("latin-1")).outcome)
            for line in lines_of(text)]


def random_lines(seed, count):
    """Valid and invalid keylines, trailing and other spaces, empty, blank and too long
    lines, lower case and bytes outside ASCII, of every length around a keyline's."""
    generator = random.Random(seed)
    alphabet = "0123456789/ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    module = generator.choice(list(MODULES.values()))
    lines = []
    for _ in range(count):
        kind = generator.randrange(8)
        data = "".join(generator.choice(alphabet) for _ in range(generator.randrange(16)))
        if kind <= 2:
            line = data + module.calc_check_digit(data)
        elif kind == 3:
            line = "".join(generator.choice(alphabet + " ab\x00\xe9\r") for _ in range(generator.randrange(20)))
        elif kind == 4:
            line = " " * generator.randrange(3)
        elif kind == 5:
            line = "1" * generator.randrange(16, 40)
        else:
            line = data + generator.choice(alphabet)
        lines.append(line + " " * generator.choice([0, 0, 1, 5]))
    return "\n".join(lines).encode("latin-1")


TEXTS = {
    "worked": b"12345674\n79927398713\n79927398714  \n\n   \nABC12S\n" + b"1" * 17 + b"\n0\nABC12",
    "ends in a newline": b"ABC12S\n12345674\n",
    "one line, no newline": b"ABC12S   ",
    "only newlines": b"\n\n\n",
    "a line of a million characters": b"1234567\n" + b"7" * 1_000_000 + b"\n12345674",
    "NUL and bytes outside ASCII": b"1234\x00674\n\xc3\xa9\n12345674\x00\n\xff",
    "CR LF, a lone CR, tabs, trailing spaces, a final CR":
        b"12345674\r\n\t \n  \r\n1234\r5674\nABC12   \nABC12S\t\n12345674\r\r\n79927398713\r",
    # More lines than the binding hands the kernel at once, so its chunks join.
    "random, 10000 lines": random_lines(1, 10_000),
    "random, 10000 lines and a newline": random_lines(2, 10_000) + b"\n",
}


@pytest.mark.parametrize("scheme", keyline.schemes)
@pytest.mark.parametrize("name", TEXTS)
def test_verify_lines_gives_each_lines_outcome(scheme, name):
    text = TEXTS[name]
    outcomes = keyline.verify_lines(scheme, text)
    assert isinstance(outcomes, array) and outcomes.typecode == "B"
    assert list(outcomes) == expected_outcomes(MODULES[scheme], text)
    valid = [MODULES[scheme].is_valid(line.decode("latin-1")) for line in lines_of(text)]
    assert [outcome == Outcome.PASSED for outcome in outcomes] == valid


def check_digit_or_nul(module, line):
    """A line's check character: its data part without its trailing spaces; none for a blank line."""
    if is_blank(line):
        return b"\0"
    try:
        return module.calc_check_digit(line.decode("latin-1").rstrip(" ")).encode()
    except keyline.ValidationError:
        return b"\0"


@pytest.mark.parametrize("scheme", keyline.schemes)
@pytest.mark.parametrize("name", TEXTS)
def test_calc_check_digits_gives_each_lines_check_character(scheme, name):
    text = TEXTS[name]
    expected = b"".join(check_digit_or_nul(MODULES[scheme], line) for line in lines_of(text))
    assert keyline.calc_check_digits(scheme, text) == expected


def test_lines_of_a_windows_file_and_blank_lines():
    """A CR LF ends a line as a LF does; a line of spaces and tabs is blank, with no check character."""
    assert list(keyline.verify_lines("mod10", b"12345674\r\n12345674\n")) == [Outcome.PASSED, Outcome.PASSED]
    assert list(keyline.verify_lines("mod10", b"\t\n \t \r\n")) == [Outcome.BLANK, Outcome.BLANK]
    assert keyline.calc_check_digits("mod21", b"ABC12\n\nabc\n") == b"S\0\0"
    assert keyline.calc_check_digits("mod21", b"ABC12  \r\n \t\n") == b"S\0"


@pytest.fixture
def mapped_file(tmp_path):
    path = tmp_path / "keylines.txt"
    path.write_bytes(TEXTS["worked"])
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        yield mapped


def test_every_kind_of_bytes_like_object(mapped_file):
    text = TEXTS["worked"]
    expected = keyline.verify_lines("mod21", text)
    framed = b"XX" + text + b"YY"
    for data in [bytearray(text), memoryview(text), memoryview(framed)[2:-2], array("B", text), mapped_file]:
        assert keyline.verify_lines("mod21", data) == expected, type(data)
        assert keyline.calc_check_digits("mod21", data) == keyline.calc_check_digits("mod21", text)


def test_an_empty_buffer_has_no_lines():
    assert keyline.verify_lines("mod10", b"") == array("B")
    assert keyline.calc_check_digits("mod10", b"") == b""


@pytest.mark.parametrize("call", [keyline.verify_lines, keyline.calc_check_digits])
def test_a_whole_buffer_lets_other_threads_run(call):
    """The GIL is released while the kernel works: a Python thread keeps running during
    the call. Held, that thread could not run at all between the call's start and end."""
    import threading
    import time

    text = b"12345674\n" * 8_000_000  # a tenth of a second or more for the kernel
    ticks = []
    running = threading.Event()
    stop = threading.Event()

    def tick():
        running.set()
        while not stop.is_set():
            ticks.append(time.perf_counter())

    ticker = threading.Thread(target=tick)
    ticker.start()
    running.wait()
    start = time.perf_counter()
    call("mod10", text)
    end = time.perf_counter()
    stop.set()
    ticker.join()
    # Leave out the moments around the call's own start and end, where the GIL is the
    # caller's anyway.
    margin = (end - start) / 10
    during = [t for t in ticks if start + margin < t < end - margin]
    assert during, f"no Python ran during a call of {end - start:.3f} s"


@pytest.mark.parametrize("call, answers", [
    (keyline.verify_lines, set(range(Outcome.TOO_LONG + 1))),
    (keyline.calc_check_digits, set(b"0123456789\0")),
])
def test_a_buffer_changed_during_the_call_gets_only_answers(call, answers):
    """Another thread flips newlines of a bytearray while the call has the GIL released:
    its lines may be counted and answered in different states, but every byte of the
    answer is one the call wrote (MOD 10 outcomes, or check digits and NUL). Calls of
    both kinds free memory that holds the other's bytes, which an unwritten tail would show."""
    import threading

    data = bytearray(b"1234567\n" * 20_000)
    newlines = range(7, len(data), 8 * 1000)
    stop = threading.Event()

    def flip():
        while not stop.is_set():
            for at in newlines:
                data[at] ^= ord("\n") ^ ord("x")

    flipper = threading.Thread(target=flip)
    flipper.start()
    wrong = 0
    try:
        for _ in range(500):
            wrong += not set(call("mod10", data)) <= answers
            other = keyline.calc_check_digits if call is keyline.verify_lines else keyline.verify_lines
            other("mod10", data)
    finally:
        stop.set()
        flipper.join()
    assert wrong == 0, f"{wrong} of 500 calls gave bytes that are no answer"
