"""Builds keyline._keyline with CMake, from the C++ project's root.

The library's build, its per-file vector instruction flags included, stays in CMake, the
one description of it; this only configures that build with the Python module on and the
tests off, builds the module's target (python/ builds the target "python") and lets CMake
write the module where setuptools packs it. KEYLINE_CMAKE_ARGS adds configure arguments
(scripts/test.sh turns warnings into errors with it).

In a checkout the project's root is the parent of python/. A source package carries the
files of the project that the module's build reads in its folder "source/", laid out as
in the repository, so that it builds where no checkout is.
"""

import importlib.util
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# The folder of a source package's copy of the project.
PACKED_SOURCE = "source"
# What the module's build reads of the project, from its root: the root CMakeLists.txt
# with the build's helpers, the library, and the module's own C++ sources.
PROJECT_FILES = [
    "CMakeLists.txt",
    "LICENSE",
    "cmake/*",
    "keyline/*",
    "python/CMakeLists.txt",
    "python/*.cpp",
    "python/*.h",
]


def project_root() -> Path:
    """The C++ project's root: a source package's copy, else the checkout python/ is in."""
    if (HERE / PACKED_SOURCE / "CMakeLists.txt").is_file():
        return HERE / PACKED_SOURCE
    if (HERE.parent / "CMakeLists.txt").is_file() and (HERE.parent / "keyline" / "keyline.h").is_file():
        return HERE.parent
    sys.exit(
        f"keyline: no C++ sources in {HERE / PACKED_SOURCE} or {HERE.parent}: build from a checkout "
        "(pip install ./python) or from a source package made by python3 -m build --sdist"
    )


def project_version(cmake_lists: Path) -> str:
    """The version of project(... VERSION x.y.z ...) in the root CMakeLists.txt, the one place it is set."""
    text = cmake_lists.read_text()
    found = re.search(r"^project\([^)]*\bVERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", text, re.MULTILINE)
    if not found:
        sys.exit(f"keyline: no project(... VERSION x.y.z) in {cmake_lists}")
    return found.group(1)


def check_build_needs() -> None:
    """Stops in one line, naming what is missing and how to get it, where the interpreter
    cannot build the module: pybind11 and wheel to import, CMake to run."""
    missing = [name for name in ("pybind11", "wheel") if importlib.util.find_spec(name) is None]
    if shutil.which("cmake") is None:
        missing.append("CMake (3.25 or later) on the PATH")
    if not missing:
        return
    packages = "apt-get install python3-pybind11 pybind11-dev python3-wheel cmake"
    if Path(sys.base_prefix) != Path("/usr"):
        # Another interpreter (pyenv, one built by hand) does not see Debian's packages.
        how = f"{sys.executable} is not the system's Python; {packages}, then make the environment with /usr/bin/python3 -m venv --system-site-packages"
    else:
        how = f"{packages}, and make the environment with --system-site-packages"
    sys.exit(f"keyline: building the package needs {', '.join(missing)}, which {sys.executable} does not have: {how}")


# The commands that build the module, or its metadata on the way to a wheel; making a
# source package needs none of what they need.
BUILDING_COMMANDS = {"build", "build_ext", "bdist_wheel", "dist_info", "install", "develop", "editable_wheel"}
if BUILDING_COMMANDS.intersection(sys.argv[1:]):
    check_build_needs()


class CMakeExtension(Extension):
    """An extension whose sources CMake knows: setuptools compiles nothing itself."""

    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the module's CMake target into the package's folder."""

    def build_extension(self, ext: Extension) -> None:
        import pybind11  # found by check_build_needs

        module_folder = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build_folder = Path(self.build_temp).resolve() / "cmake"
        build_folder.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(project_root()), "-B", str(build_folder),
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


class SourcePackage(sdist):
    """A source package that carries the project's files the module's build reads."""

    def make_release_tree(self, base_dir: str, files: "list[str]") -> None:
        super().make_release_tree(base_dir, files)
        root = project_root()
        target = Path(base_dir) / PACKED_SOURCE
        for pattern in PROJECT_FILES:
            matches = sorted(path for path in root.glob(pattern) if path.is_file())
            if not matches:
                sys.exit(f"keyline: no {pattern} in {root} to pack")
            for path in matches:
                destination = target / path.relative_to(root)
                destination.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(path, destination)


setup(
    version=project_version(project_root() / "CMakeLists.txt"),
    ext_modules=[CMakeExtension("keyline._keyline")],
    cmdclass={"build_ext": CMakeBuild, "sdist": SourcePackage},
)
