"""Builds keyline._keyline with CMake, from the repository's root (the parent of python/).

The library's build, its per-file vector instruction flags included, stays in CMake, the
one description of it; this only configures that build with the Python module on and the
tests off, builds the module's target (python/ builds the target "python") and lets CMake
write the module where setuptools packs it. KEYLINE_CMAKE_ARGS adds configure arguments
(scripts/test.sh turns warnings into errors with it).
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

import pybind11
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

REPOSITORY = Path(__file__).resolve().parent.parent


def project_version(cmake_lists: Path) -> str:
    """The version of project(... VERSION x.y.z ...) in the root CMakeLists.txt, the one place it is set."""
    text = cmake_lists.read_text()
    found = re.search(r"^project\([^)]*\bVERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", text, re.MULTILINE)
    if not found:
        sys.exit(f"keyline: no project(... VERSION x.y.z) in {cmake_lists}")
    return found.group(1)


class CMakeExtension(Extension):
    """An extension whose sources CMake knows: setuptools compiles nothing itself."""

    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the module's CMake target into the package's folder."""

    def build_extension(self, ext: Extension) -> None:
        module_folder = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build_folder = Path(self.build_temp).resolve() / "cmake"
        build_folder.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(REPOSITORY), "-B", str(build_folder),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DKEYLINE_PYTHON=ON",
            "-DKEYLINE_TESTS=OFF",
            "-DBUILD_SHARED_LIBS=OFF",
            "-DKEYLINE_WARNINGS_AS_ERRORS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            f"-DCMAKE_LIBRARY_OUTPUT_DIRECTORY={module_folder}",
        ]
        if shutil.which("ninja") and not (build_folder / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        configure += shlex.split(os.environ.get("KEYLINE_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_folder), "--target", "python", "--parallel"], check=True)


setup(
    version=project_version(REPOSITORY / "CMakeLists.txt"),
    ext_modules=[CMakeExtension("keyline._keyline")],
    cmdclass={"build_ext": CMakeBuild},
)
