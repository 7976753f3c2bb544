#!/usr/bin/env bash
# Installs what the project needs from Debian's packages.
#   bash scripts/dependencies.sh programs   what building and running the two programs needs
#   bash scripts/dependencies.sh            that, and what the tests, fuzzing and benchmarks need
# As root it installs what is missing and shows apt's progress; otherwise it prints the
# apt-get line and fails. On a system without apt it looks for the tools and libraries
# themselves and names in words whatever is missing.
set -euo pipefail

what="${1:-all}"
case "$what" in
  programs | all) ;;
  *) echo "usage: bash scripts/dependencies.sh [programs|all]" >&2; exit 2 ;;
esac

say() { echo "dependencies.sh: $*"; }

programs_packages=(g++ cmake ninja-build pkg-config ncurses-base libncurses-dev)
# The fuzzing runtime is not in this list: it must be clang's own version, found below.
# clang builds the tests a second time (the clang preset); clang-format-14 checks the
# layout (scripts/format.sh), in the one version whose layout .clang-format was fitted to.
rest_packages=(libvterm-dev libgtest-dev nlohmann-json3-dev faketime clang clang-format-14 libbenchmark-dev)
# The manual pages' test renders them with man (man-db, its formatter in groff-base) and
# col (bsdextrautils).
rest_packages+=(man-db groff-base bsdextrautils)
# The Python package's build (pip install --no-build-isolation ./python, with the system's
# setuptools, wheel and pybind11, no network) and its tests (pytest, stdnum to compare with).
# python3-build makes its source package (tests/python/source_package_test.sh).
python_packages=(python3-dev python3-venv python3-setuptools python3-wheel pybind11-dev python3-pybind11
                 python3-pytest python3-stdnum python3-build)
# The database extensions (the databases preset): the PostgreSQL server and its headers
# (pg_config, initdb, pg_regress), SQLite's header and its shell.
database_packages=(postgresql-15 postgresql-server-dev-15 libsqlite3-dev sqlite3)
# The Debian packages (tests/packages/debian_packages_test.sh): dpkg-buildpackage and what
# debian/control builds with beyond the above, and lintian to check them.
packaging_packages=(dpkg-dev build-essential debhelper dh-python lintian)

# Whether clang can link a fuzz target: its libFuzzer runtime is installed.
clang_links_fuzz_targets() {
  command -v clang++ >/dev/null || return 1
  local dir status
  dir="$(mktemp -d "${TMPDIR:-/tmp}/keyline-deps.XXXXXX")"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$dir/target.cpp"
  status=0
  clang++ -fsanitize=fuzzer "$dir/target.cpp" -o "$dir/target" >/dev/null 2>&1 || status=1
  rm -rf "$dir"
  return "$status"
}

# Whether the system's Python can build the Python package and run its tests.
python_has_what_the_package_needs() {
  local python=/usr/bin/python3
  [ -x "$python" ] || python="$(command -v python3)" || return 1
  "$python" -c 'import sysconfig, os, venv, ensurepip, setuptools, wheel, pybind11, pytest, stdnum, build
assert os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))' >/dev/null 2>&1
}

# --- Without apt: look for each thing itself and name what is missing. ---
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  missing=()
  compiler="${CXX:-c++}"
  if ! command -v "$compiler" >/dev/null ||
     ! echo 'int main() { return __cplusplus >= 202002L ? 0 : 1; }' |
       "$compiler" -std=c++20 -x c++ - -o /dev/null >/dev/null 2>&1; then
    missing+=("a C++20 compiler (such as g++ 12 or later) as c++ or in CXX")
  fi
  command -v cmake >/dev/null || missing+=("CMake 3.25 or later")
  command -v ninja >/dev/null || missing+=("Ninja")
  if ! command -v pkg-config >/dev/null; then
    missing+=("pkg-config" "the ncurses headers and library")
  elif ! pkg-config --exists ncurses; then
    missing+=("the ncurses headers and library (with their pkg-config file)")
  fi
  if [ "$what" = all ]; then
    command -v pkg-config >/dev/null && pkg-config --exists vterm ||
      missing+=("the libvterm headers and library")
    command -v pkg-config >/dev/null && pkg-config --exists gtest ||
      missing+=("GoogleTest (headers and library)")
    command -v faketime >/dev/null || missing+=("libfaketime and its faketime command")
    command -v man >/dev/null && command -v groff >/dev/null && command -v col >/dev/null ||
      missing+=("man, groff and col (for the manual pages' test)")
    command -v pkg-config >/dev/null && pkg-config --exists benchmark ||
      missing+=("Google Benchmark (for the benchmarks)")
    clang_links_fuzz_targets || missing+=("clang with its own libFuzzer runtime (for the clang build and the fuzz targets)")
    { command -v clang-format-14 >/dev/null ||
      clang-format --version 2>/dev/null | grep -q 'clang-format version 14\.'; } ||
      missing+=("clang-format version 14, as clang-format-14 or clang-format (for scripts/format.sh)")
    command -v pg_config >/dev/null && [ -f "$(pg_config --includedir-server)/postgres.h" ] &&
      [ -x "$(pg_config --bindir)/initdb" ] ||
      missing+=("the PostgreSQL 15 server with its headers and pg_config (for the PostgreSQL extension)")
    command -v sqlite3 >/dev/null && command -v pkg-config >/dev/null && pkg-config --exists sqlite3 ||
      missing+=("SQLite 3 with its headers and its sqlite3 shell (for the SQLite extension)")
    python_has_what_the_package_needs ||
      missing+=("Python 3 with its headers and the modules venv, setuptools, wheel, pybind11, pytest, stdnum and build (for the Python package)")
  fi
  if ((${#missing[@]} > 0)); then
    echo "dependencies.sh: this system has no apt, so nothing can be installed for you." >&2
    echo "Install these with the system's own package manager, then run the command again:" >&2
    for thing in "${missing[@]}"; do echo "  - $thing" >&2; done
    exit 1
  fi
  exit 0
fi

# --- With apt. ---
installed() {
  dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

wanted=("${programs_packages[@]}")
[ "$what" = all ] && wanted+=("${rest_packages[@]}" "${python_packages[@]}")
[ "$what" = all ] && wanted+=("${database_packages[@]}" "${packaging_packages[@]}")
missing=()
for package in "${wanted[@]}"; do
  installed "$package" || missing+=("$package")
done

updated=no
install_packages() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "dependencies.sh: missing packages; install them with:" >&2
    echo "  sudo apt-get install $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" = no ]; then
    say "updating apt's package lists"
    apt-get update
    updated=yes
  fi
  say "installing $*"
  apt-get install -y --no-install-recommends "$@"
}

if ((${#missing[@]} > 0)); then
  install_packages "${missing[@]}"
fi

# The fuzzing runtime of the clang that is installed, whichever version that is.
if [ "$what" = all ] && ! clang_links_fuzz_targets; then
  version="$(clang++ -dumpversion)"
  runtime="libclang-rt-${version%%.*}-dev"
  say "clang $version cannot link fuzz targets without its runtime, $runtime"
  install_packages "$runtime"
  if ! clang_links_fuzz_targets; then
    echo "dependencies.sh: clang $version still cannot link a fuzz target (-fsanitize=fuzzer)" >&2
    exit 1
  fi
fi
exit 0
