"""The Python package against python-stdnum's Luhn module, side by side in one run.

    python bench/python_speed.py [--lines N] [--rounds R]

Per call: mod10_reverse.is_valid against stdnum.luhn.is_valid over the same keylines.
Per buffer: keyline.verify_lines over N keylines (one bytes object, newline-separated)
against a Python loop of stdnum.luhn.is_valid over the same lines as a list of str.
Each round times every contender once, in turn; the figures are medians over the rounds.
Run it pinned to one CPU (bench/python_speed.sh does). It reports figures and never
fails on time; it fails only if the two disagree on a keyline.
"""

import argparse
import random
import statistics
import time

from stdnum import luhn

import keyline
from keyline import _keyline, mod10_reverse


def keylines(count, seed):
    """count Luhn keylines of 8 to 16 digits, about half of them valid."""
    generator = random.Random(seed)
    data = ["".join(generator.choices("0123456789", k=generator.randint(7, 15))) for _ in range(count)]
    checks = keyline.calc_check_digits("mod10-reverse", "\n".join(data).encode())
    lines = []
    for part, check in zip(data, checks.decode()):
        if generator.random() < 0.5:
            check = str((int(check) + generator.randint(1, 9)) % 10)
        lines.append(part + check)
    return lines


def per_call(function, texts, repeat):
    start = time.perf_counter_ns()
    for _ in range(repeat):
        for text in texts:
            function(text)
    return (time.perf_counter_ns() - start) / (repeat * len(texts))


def once(action):
    start = time.perf_counter_ns()
    action()
    return time.perf_counter_ns() - start


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--lines", type=int, default=1_000_000, help="keylines in the buffer (1000000)")
    arguments.add_argument("--rounds", type=int, default=5, help="rounds, each timing every contender (5)")
    options = arguments.parse_args()

    sample = keylines(1000, seed=1)
    lines = keylines(options.lines, seed=2)
    buffer = "\n".join(lines).encode()
    if [mod10_reverse.is_valid(text) for text in lines] != [luhn.is_valid(text) for text in lines]:
        raise SystemExit("python_speed.py: keyline and stdnum disagree on a keyline")
    if list(keyline.verify_lines("mod10-reverse", buffer)) != [int(mod10_reverse.verify(t).outcome) for t in lines]:
        raise SystemExit("python_speed.py: verify_lines disagrees with verify")

    timings = {name: [] for name in ("is_valid", "stdnum is_valid", "verify_lines", "stdnum loop")}
    for _ in range(options.rounds):
        timings["is_valid"].append(per_call(mod10_reverse.is_valid, sample, 200))
        timings["stdnum is_valid"].append(per_call(luhn.is_valid, sample, 20))
        timings["verify_lines"].append(once(lambda: keyline.verify_lines("mod10-reverse", buffer)))
        timings["stdnum loop"].append(once(lambda: [luhn.is_valid(text) for text in lines]))
    median = {name: statistics.median(values) for name, values in timings.items()}

    print(f"batch path: {_keyline.batch_path()}; {options.lines} keylines of 8 to 16 digits "
          f"({len(buffer)} bytes), about half valid; medians of {options.rounds} rounds")
    print(f"per call   mod10_reverse.is_valid   {median['is_valid']:10.1f} ns")
    print(f"           stdnum.luhn.is_valid     {median['stdnum is_valid']:10.1f} ns")
    print(f"           ratio                    {median['stdnum is_valid'] / median['is_valid']:10.1f}x")
    print(f"buffer     keyline.verify_lines     {median['verify_lines'] / 1e6:10.2f} ms")
    print(f"           stdnum.luhn.is_valid loop{median['stdnum loop'] / 1e6:10.0f} ms")
    print(f"           ratio                    {median['stdnum loop'] / median['verify_lines']:10.0f}x")


if __name__ == "__main__":
    main()
