#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dependencies.sh
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
exec build/keyline-verify
