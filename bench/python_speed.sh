#!/usr/bin/env bash
# The Python package against python-stdnum, pinned to one CPU (bench/python_speed.py).
#   bash bench/python_speed.sh [CPU [LINES]]     CPU 2 and 1000000 keylines unless given
# Uses the package in build-python/venv, and installs it there first with the README's
# command if it is not (as tests/python/run.sh does). Reports figures; never fails on time.
set -euo pipefail
cd "$(dirname "$0")/.."
cpu="${1:-2}"
lines="${2:-1000000}"
venv=build-python/venv

if ! "$venv/bin/python" -c 'import keyline, stdnum' 2>/dev/null; then
  python=/usr/bin/python3
  [ -x "$python" ] || python="$(command -v python3)"
  rm -rf "$venv"
  "$python" -m venv --system-site-packages "$venv"
  PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INDEX=1 "$venv/bin/pip" install --no-build-isolation ./python
fi
echo "taskset -c $cpu $venv/bin/python bench/python_speed.py --lines $lines"
exec taskset -c "$cpu" "$venv/bin/python" bench/python_speed.py --lines "$lines"
