#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: with warnings as
# errors, and under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/dependencies.sh

for preset in ci sanitizers; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done

# The fuzz targets, built with clang, each for a short run from its committed corpus.
bash fuzz/run.sh
