#!/usr/bin/env bash
# Builds the two programs, keyline-verify and keyline-check, in build/ and starts
# keyline-verify in this terminal. First installs what building them needs, and only that
# (as root; otherwise it prints the apt-get line). Each step is named in one line; the
# build shows its progress and, when it fails, the compiler's messages.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "run.sh: $*"; }

step "checking for the packages that building the programs needs"
bash scripts/dependencies.sh programs

if [ -f build/CMakeCache.txt ]; then
  # Already configured: cmake only looks again, and says something only if that fails.
  log="$(mktemp "${TMPDIR:-/tmp}/keyline-configure.XXXXXX")"
  if ! cmake --preset programs >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "run.sh: configuring the build in build/ failed; cmake's messages are above" >&2
    exit 1
  fi
  rm -f "$log"
else
  step "configuring the build in build/ (the first time only)"
  if ! cmake --preset programs; then
    echo "run.sh: configuring the build in build/ failed; cmake's messages are above" >&2
    exit 1
  fi
fi

step "building keyline-verify and keyline-check in build/"
if ! cmake --build --preset programs; then
  echo "run.sh: the build failed; the compiler's messages are above" >&2
  exit 1
fi

step "starting build/keyline-verify (Escape ends it)"
exec build/keyline-verify
