#!/usr/bin/env bash
# The Python source package as someone without the checkout gets it: python3 -m build
# --sdist makes it, with the C++ sources and the CMake files its build reads; from a
# folder outside the checkout, pip installs it into a fresh virtual environment, and
# makes a wheel of it that installs into another; each imports with the project's
# version. Where the interpreter lacks pybind11 and wheel, or CMake is not on the PATH,
# the install fails with the one line that names them.
#   bash tests/python/source_package_test.sh
# The last line counts the checks: "source package tests: N passed, M failed"
set -uo pipefail
cd "$(dirname "$0")/../.."
repository="$PWD"

python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)"
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INDEX=1

checks_name="source package tests"
source "$repository/tests/script_checks.sh"

version="$(sed -n -E 's/^project\([^)]*VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' CMakeLists.txt)"
work="$(mktemp -d "${TMPDIR:-/tmp}/keyline-sdist.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "== source package: python3 -m build --sdist --no-isolation python"
# The build writes python/keyline.egg-info, which is ignored by git; it is removed after
# unless it was there before.
had_egg_info=no
[ -e python/keyline.egg-info ] && had_egg_info=yes
if ! "$python" -m build --sdist --no-isolation --outdir "$work/dist" python >"$work/sdist.log" 2>&1; then
  cat "$work/sdist.log" >&2
  check "python3 -m build --sdist" false
  summary
fi
[ "$had_egg_info" = yes ] || rm -rf python/keyline.egg-info
archive="$work/dist/keyline-$version.tar.gz"
check "the source package is keyline-$version.tar.gz" test -f "$archive"
[ -f "$archive" ] || summary
listing="$(tar -tzf "$archive")"
for needed in source/CMakeLists.txt source/cmake/keyline_build.cmake source/keyline/CMakeLists.txt \
  source/keyline/keyline.h source/keyline/keyline.cpp source/keyline/exports.map source/python/CMakeLists.txt \
  source/python/module.cpp setup.py pyproject.toml keyline/__init__.py; do
  check "the source package holds $needed" grep -qx "keyline-$version/$needed" <<<"$listing"
done

# From here on nothing runs in the checkout.
cd "$work" || exit 2
# The package, imported in a folder of its own, says the project's version and computes.
imports() {
  local answer
  answer="$(cd "$work" && "$1/bin/python" -c 'import keyline; print(keyline.__version__, keyline.mod21.calc_check_digit("ABC12"))')"
  [ "$answer" = "$version S" ] || { echo "$1: keyline gives '$answer', not '$version S'" >&2; return 1; }
}

echo "== source package: pip install --no-build-isolation into a fresh environment"
"$python" -m venv --system-site-packages "$work/installed"
check "pip install of the source package" "$work/installed/bin/pip" install -q --no-build-isolation "$archive"
check "the package installed from source imports" imports "$work/installed"

echo "== source package: pip wheel --no-build-isolation, installed into another environment"
check "pip wheel of the source package" "$work/installed/bin/pip" wheel -q --no-build-isolation -w "$work/wheels" "$archive"
"$python" -m venv --system-site-packages "$work/from-wheel"
check "pip install of the wheel" "$work/from-wheel/bin/pip" install -q "$work/wheels/keyline-$version"-*.whl
check "the package installed from the wheel imports" imports "$work/from-wheel"

echo "== source package: what is missing, in one line"
# An environment without the system's packages has neither pybind11 nor wheel.
"$python" -m venv "$work/bare"
"$work/bare/bin/pip" install --no-build-isolation "$archive" >"$work/bare.log" 2>&1
check "without pybind11 and wheel, the install says so" \
  grep -q "keyline: building the package needs pybind11, wheel, which .* apt-get install python3-pybind11" "$work/bare.log"
# With them, but a PATH without CMake.
PATH="$work/installed/bin" "$work/installed/bin/pip" install --no-build-isolation --force-reinstall --no-deps \
  "$archive" >"$work/no-cmake.log" 2>&1
check "without CMake, the install says so" \
  grep -q "keyline: building the package needs CMake (3.25 or later) on the PATH" "$work/no-cmake.log"
summary
