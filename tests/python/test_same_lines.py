"""verify_lines and calc_check_digits against keyline-check's JSON report of the same file
of mixed lines (tests/lines/mixed_lines.txt, which tests/lines/same_lines_test.cpp holds
the library's batch entries to as well): every line gets the same answer, in every
scheme. The tool's own outcomes map onto the library's: a line with a NUL is one the
library does not pass, a line longer than its field may be anything to the library where
its trailing spaces made it so. A blank line may have no report at all.

The tool is the one a build of the project made (KEYLINE_CHECK names another)."""

import json
import os
import subprocess
from pathlib import Path

import pytest

import keyline
from keyline import Outcome

REPOSITORY = Path(__file__).resolve().parents[2]
MIXED_LINES = REPOSITORY / "tests" / "lines" / "mixed_lines.txt"
KEYLINE_WIDTH = 16
DATA_PART_WIDTH = 15


def built_tool():
    named = os.environ.get("KEYLINE_CHECK")
    if named:
        return Path(named)
    for build in ["build-ci", "build-default", "build"]:
        tool = REPOSITORY / build / "keyline-check"
        if tool.is_file():
            return tool
    pytest.skip("no keyline-check built: build the ci preset, or name one in KEYLINE_CHECK")


def reports(scheme, *options):
    """The tool's report of each line, by its number."""
    run = subprocess.run([built_tool(), "--scheme", scheme, "--format", "json", *options, MIXED_LINES],
                         capture_output=True, check=False)
    assert run.returncode == 1, run.stderr  # some lines do not pass
    records = [json.loads(line) for line in run.stdout.splitlines()]
    return {record["line"]: record for record in records if record["type"] == "line"}


def contents():
    """Each line without its end (LF, CR LF, or a CR at the very end of the file)."""
    text = MIXED_LINES.read_bytes()
    lines = text.split(b"\n")
    lines = lines[:-1] if text.endswith(b"\n") else lines
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


TOOL_OUTCOMES = {
    "passed": Outcome.PASSED,
    "invalid-check-digit": Outcome.INVALID_CHECK_DIGIT,
    "invalid-characters": Outcome.INVALID_CHARACTERS,
    "blank": Outcome.BLANK,
}


@pytest.mark.parametrize("scheme", keyline.schemes)
def test_verify_lines_answers_as_the_tool_reports(scheme):
    lines = contents()
    outcomes = keyline.verify_lines(scheme, MIXED_LINES.read_bytes())
    assert len(outcomes) == len(lines)
    reported = reports(scheme)
    assert max(reported) <= len(lines)
    for number, (line, outcome) in enumerate(zip(lines, outcomes), start=1):
        report = reported.get(number)
        if report is None:
            assert outcome == Outcome.BLANK, number  # only a blank line may go without a report
            continue
        assert report["length"] == len(line), number
        if report["outcome"] == "contains-nul":
            assert b"\0" in line and outcome != Outcome.PASSED, number
        elif report["outcome"] == "too-long":
            assert len(line) > KEYLINE_WIDTH
            assert (outcome == Outcome.TOO_LONG) == (len(line.rstrip(b" ")) > KEYLINE_WIDTH), number
        else:
            assert outcome == TOOL_OUTCOMES[report["outcome"]], number


@pytest.mark.parametrize("scheme", keyline.schemes)
def test_calc_check_digits_answers_as_the_tool_computes(scheme):
    text = MIXED_LINES.read_bytes()
    lines = contents()
    checks = keyline.calc_check_digits(scheme, text)
    blank = [outcome == Outcome.BLANK for outcome in keyline.verify_lines(scheme, text)]
    assert len(checks) == len(lines)
    reported = reports(scheme, "--compute")
    for number, (line, check) in enumerate(zip(lines, checks), start=1):
        report = reported.get(number)
        if report is None:
            assert blank[number - 1] and check == 0, number
            continue
        assert report["length"] == len(line), number
        if report["outcome"] == "computed":
            assert chr(check) == report["check"], number
            assert report["data"]["text"].encode("latin-1") == line.rstrip(b" "), number
        elif report["outcome"] == "too-long":
            assert len(line) > DATA_PART_WIDTH
            if len(line.rstrip(b" ")) > DATA_PART_WIDTH:
                assert check == 0, number
        else:
            assert check == 0, number
            assert (report["outcome"] == "blank") == blank[number - 1], number
