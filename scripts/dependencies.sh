#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. As root it installs what is
# missing; otherwise it prints the apt-get line and fails.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config ncurses-base libncurses-dev libvterm-dev libgtest-dev faketime clang libclang-rt-14-dev libbenchmark-dev)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
((${#missing[@]} == 0)) && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
