"""The package's version is the project's: project(VERSION) in the root CMakeLists.txt."""

import re
from importlib import metadata
from pathlib import Path

import keyline

ROOT_CMAKE_LISTS = Path(__file__).resolve().parents[2] / "CMakeLists.txt"


def test_version_is_the_projects_everywhere():
    found = re.search(r"^project\([^)]*\bVERSION\s+([0-9.]+)", ROOT_CMAKE_LISTS.read_text(), re.MULTILINE)
    assert found, f"no project(... VERSION ...) in {ROOT_CMAKE_LISTS}"
    assert keyline.__version__ == found.group(1)
    assert metadata.version("keyline") == found.group(1)
