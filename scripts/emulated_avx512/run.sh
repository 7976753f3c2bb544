#!/usr/bin/env bash
# Runs a statically linked x86-64 Linux program on an emulated processor with AVX-512, in
# a small Linux guest booted from a CD image whose initramfs holds busybox and the program.
# The processor is one of bochs's models (bochs -help cpu lists them), by default its
# Skylake-X (corei7_skylake_x: AVX-512 F, CD, BW, DQ and VL, AVX2, BMI1 and 2, POPCNT, no
# VBMI); its Ice Lake (corei7_icelake_u) has VBMI and VBMI2 as well.
#   run.sh [--copy PATH]... [NAME=VALUE]... [--] PROGRAM [ARG]...
# In the guest the program runs from the folder /program, under its own file name, with
# that folder as its current one; --copy puts a file or folder there too. NAME=VALUE words
# are set in its environment. Its standard output and error, merged as the guest's serial
# console carries them, are printed when it ends, and run.sh exits with its status: 128+N
# if it died of signal N, 124 if the guest gave none (timed out or panicked), 125 if the
# run could not be set up.
#   KEYLINE_EMULATED_DIR      the work folder setup.sh prepared (default build-emulated/)
#   KEYLINE_EMULATED_CPU      bochs's processor model (default corei7_skylake_x)
#   KEYLINE_EMULATED_TIMEOUT  seconds the emulator may run (default 1800)
#   KEYLINE_EMULATED_KEEP=1   keep the run's folder (serial log, bochs's log) under runs/
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="${KEYLINE_EMULATED_DIR:-$(cd "$here/../.." && pwd)/build-emulated}"
base="$work/base"
timeout="${KEYLINE_EMULATED_TIMEOUT:-1800}"
model="${KEYLINE_EMULATED_CPU:-corei7_skylake_x}"

die() { echo "run.sh: $*" >&2; exit 125; }

copies=()
environment=()
while [ $# -gt 0 ]; do
  case "$1" in
    --copy) [ $# -ge 2 ] || die "--copy needs a path"; copies+=("$2"); shift 2 ;;
    --) shift; break ;;
    [A-Za-z_]*=*) environment+=("$1"); shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || die "usage: run.sh [--copy PATH]... [NAME=VALUE]... [--] PROGRAM [ARG]..."
program="$1"
shift
[ -f "$program" ] || die "no such program: $program"
# The guest has no shared libraries.
readelf -l "$program" 2>/dev/null | grep -q 'program interpreter' && die "$program is not statically linked"
for tool in bochs-bin xorriso cpio; do
  command -v "$tool" >/dev/null || die "no $tool: run $here/setup.sh first"
done
[ -f "$base/vmlinuz" ] && [ -x "$base/busybox" ] && [ -f "$base/isolinux/isolinux.bin" ] ||
  die "no guest in $base: run $here/setup.sh first"
bochs-bin -help cpu 2>&1 | grep -qx -- "$model" ||
  die "KEYLINE_EMULATED_CPU: bochs has no processor model $model (bochs -help cpu lists them)"

mkdir -p "$work/runs"
run="$(mktemp -d "$work/runs/run.XXXXXX")"
bochs_pid=""
finish() {
  [ -n "$bochs_pid" ] && kill "$bochs_pid" 2>/dev/null
  if [ "${KEYLINE_EMULATED_KEEP:-0}" = 1 ]; then echo "run.sh: the run's folder is kept: $run" >&2; else rm -rf "$run"; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

# The initramfs: busybox, the program and its files, and an init that runs the program
# with its words quoted for the shell, between two markers on the serial console. The
# guest is not powered off after: that would cut short what the serial port has still to
# send. run.sh stops the emulator once it reads the exit marker.
root="$run/root"
mkdir -p "$root"/{bin,proc,sys,dev,tmp,program}
cp "$base/busybox" "$root/bin/busybox"
for applet in sh mount stty env sleep; do ln -s busybox "$root/bin/$applet"; done
name="$(basename "$program")"
cp "$program" "$root/program/$name" && chmod 755 "$root/program/$name"
for path in "${copies[@]+"${copies[@]}"}"; do cp -R "$path" "$root/program/" || die "cannot copy $path"; done
quoted() { printf " '%s'" "${1//\'/\'\\\'\'}"; }
{
  printf 'cd /program && exec env'
  for word in "${environment[@]+"${environment[@]}"}" "/program/$name" "$@"; do quoted "$word"; done
  printf '\n'
} >"$root/command"
cat >"$root/init" <<'EOF'
#!/bin/sh
export PATH=/bin HOME=/program TERM=dumb
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
exec </dev/null >/dev/ttyS0 2>&1
# Newlines as they are, without a carriage return before each.
stty -onlcr </dev/ttyS0
printf '\n@@KEYLINE_EMULATED_BEGIN@@\n'
sh /command
printf '\n@@KEYLINE_EMULATED_EXIT=%d@@\n' "$?"
exec sleep 1000000000
EOF
chmod 755 "$root/init"
cd_image="$run/cd"
mkdir -p "$cd_image/isolinux"
(cd "$root" && find . | cpio -o -H newc --quiet) >"$cd_image/initrd.img" || die "cpio failed"
cp "$base/vmlinuz" "$cd_image/vmlinuz"
cp "$base/isolinux/isolinux.bin" "$base/isolinux/ldlinux.c32" "$cd_image/isolinux/"
# Quiet, and quick to boot on the emulator: no delay-loop calibration, no clock checks, no
# mitigations. Bochs 2.7 gives a wrong size for the compacted XSAVE area, so the kernel
# is told not to use it; and on its Ice Lake and Tiger Lake the kernel's memmove, as
# patched for FSRM (fast short REP MOVSB), overwrites memory and the boot hangs, so the
# kernel is told that there is no FSRM (Skylake-X has none).
cat >"$cd_image/isolinux/isolinux.cfg" <<'EOF'
default linux
prompt 0
label linux
  kernel /vmlinuz
  append initrd=/initrd.img rdinit=/init console=ttyS0,115200 quiet loglevel=0 lpj=10000000 tsc=reliable no_timer_check mitigations=off clearcpuid=xsaves,xsavec,pku,ospke,fsrm
EOF
xorriso -as mkisofs -quiet -o "$run/boot.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table "$cd_image" >"$run/xorriso.log" 2>&1 ||
  { cat "$run/xorriso.log" >&2; die "xorriso failed"; }
rm -rf "$root" "$cd_image"

# Bochs with the serial port written to a file and no window (the SDL display is the one
# Debian builds; its dummy driver shows nothing). The guest's clock follows the
# instructions run (ips of them a second), not the host's; a triple fault ends the
# emulator rather than restarting the guest. Debian's bochs has the debugger built in,
# so it is told to continue at once.
cat >"$run/bochsrc" <<EOF
megs: 256
cpu: model=$model, count=1, ips=50000000, reset_on_triple_fault=0
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
ata0-master: type=cdrom, path="$run/boot.iso", status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev="$run/serial.log"
display_library: sdl2
clock: sync=none, time0=local
log: $run/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
mouse: enabled=0
speaker: enabled=0
sound: waveoutdrv=dummy, waveindrv=dummy, midioutdrv=dummy
EOF
: >"$run/serial.log"
printf 'c\nquit\n' >"$run/debugger"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bochs-bin -q -f "$run/bochsrc" -rc "$run/debugger" \
  </dev/null >"$run/bochs.out" 2>&1 &
bochs_pid=$!

# Wait for the exit marker, a kernel panic, the emulator's end or the time limit.
exit_status() {
  local marker
  marker="$(grep -ao '@@KEYLINE_EMULATED_EXIT=[0-9]*@@' "$run/serial.log" | tail -n 1)"
  [ -n "$marker" ] && echo "${marker//[^0-9]/}"
}
deadline=$(($(date +%s) + timeout))
while kill -0 "$bochs_pid" 2>/dev/null; do
  [ -n "$(exit_status)" ] && break
  grep -aq 'Kernel panic' "$run/serial.log" && { echo "run.sh: the guest kernel panicked" >&2; break; }
  [ "$(date +%s)" -ge "$deadline" ] && { echo "run.sh: the emulator ran out of time (${timeout}s)" >&2; break; }
  sleep 0.2
done
kill "$bochs_pid" 2>/dev/null
wait "$bochs_pid" 2>/dev/null
bochs_pid=""
status="$(exit_status)"

# The program's output: what came between the markers, ending in a newline.
perl -0777 -ne 'if (/\@\@KEYLINE_EMULATED_BEGIN\@\@\n(.*?)(\n\@\@KEYLINE_EMULATED_EXIT=\d+\@\@|\z)/s) {
  my $output = $1; $output .= "\n" if $output ne "" && $output !~ /\n\z/; print $output }' "$run/serial.log"
if [ -z "$status" ]; then
  echo "run.sh: the guest gave no exit status (KEYLINE_EMULATED_KEEP=1 keeps its logs)" >&2
  if ! grep -aq '@@KEYLINE_EMULATED_BEGIN@@' "$run/serial.log"; then
    echo "---- the serial console's last lines ----" >&2
    tail -c 3000 "$run/serial.log" >&2
    echo "---- bochs's last lines ----" >&2
    tail -n 20 "$run/bochs.out" >&2
  fi
  exit 124
fi
exit "$status"
