#!/usr/bin/env bash
# Prepares what run.sh boots, from Debian's packages alone, in the work folder
# (KEYLINE_EMULATED_DIR, default build-emulated/ at the repository root):
#   base/vmlinuz    a small guest kernel: the Linux sources' tinyconfig with guest.config
#   base/busybox    the guest's shell and tools
#   base/isolinux/  the boot loader of the guest's CD image
#   linux/          the kernel's build tree (about 1.5 GB; may be deleted once built)
# What is there already is kept; the kernel is built again when guest.config changes.
# As root it installs the packages that are missing; otherwise it prints the apt-get line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="${KEYLINE_EMULATED_DIR:-$(cd "$here/../.." && pwd)/build-emulated}"
base="$work/base"

say() { echo "setup.sh: $*"; }

# The emulator (bochs, its BIOS and VGA BIOS, the SDL display it needs even when no window
# is shown), the guest's contents and CD image, and what building a kernel takes.
packages=(bochs bochsbios vgabios bochs-sdl busybox-static isolinux syslinux-common xorriso cpio
          linux-source xz-utils make gcc libc6-dev flex bison bc lz4 libelf-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  if [ "$(id -u)" -ne 0 ]; then
    say "missing packages; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  say "installing ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

mkdir -p "$base/isolinux"
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$base/isolinux/"
cp /bin/busybox "$base/busybox"

if [ -f "$base/vmlinuz" ] && cmp -s "$here/guest.config" "$base/guest.config"; then
  say "the guest kernel is built already ($base/vmlinuz)"
  exit 0
fi
# The newest kernel sources linux-source installed.
sources="$(ls /usr/src/linux-source-*.tar.xz | sort -V | tail -n 1)"
tree="$work/linux"
if [ ! -f "$tree/Makefile" ]; then
  say "unpacking $sources into $tree"
  mkdir -p "$tree"
  tar -xf "$sources" -C "$tree" --strip-components=1
fi
say "building the guest kernel (a few minutes; messages in $work/kernel-build.log)"
cd "$tree"
{
  make ARCH=x86_64 tinyconfig
  scripts/kconfig/merge_config.sh -m .config "$here/guest.config"
  make ARCH=x86_64 olddefconfig
  make ARCH=x86_64 -j"$(nproc)" bzImage
} >"$work/kernel-build.log" 2>&1 || {
  tail -n 30 "$work/kernel-build.log" >&2
  say "the guest kernel did not build" >&2
  exit 1
}
cp arch/x86/boot/bzImage "$base/vmlinuz"
cp "$here/guest.config" "$base/guest.config"
say "the guest kernel is built ($base/vmlinuz)"
