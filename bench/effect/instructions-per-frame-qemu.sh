#!/usr/bin/env bash
# instructions-per-frame-qemu.sh <arm64-build-dir> [kernel]: instructions per
# stereo frame of the arm64 build's effect at block 512, counted under
# qemu-aarch64 for each mode and drive, with the given kernel ("scalar" or
# "neon"; default the fastest). The arm64 counterpart of
# instructions-per-frame.sh.
# qemu logs each translated block's instructions and each execution of a
# block (unchained, so every one is logged); the count is the difference
# between a long and a short run, which leaves out the set-up and warm-up.
# (On arm64 this gives the count of qemu's far slower single-step mode.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
kernel=(${2:+"$2"})
bin="$build/bench/effect/effect_instructions"
sysroot=$(sed -n 's/^BRASSVELOUR_ARM64_SYSROOT:[A-Z]*=//p' "$build/CMakeCache.txt")
short=40
long=240
count() {
  qemu-aarch64 -L "${sysroot:-/}" -d in_asm,exec,nochain -D /dev/stderr "$bin" "$@" 2>&1 >/dev/null |
    awk -f "$here/count-qemu-instructions.awk"
}
for mode in linear analog; do
  for drive in typical driven loud; do
    a=$(count "$mode" "$drive" "$short" "${kernel[@]}")
    b=$(count "$mode" "$drive" "$long" "${kernel[@]}")
    echo "$mode $drive: $(awk -v d=$((b - a)) -v f=$(((long - short) * 512)) 'BEGIN { printf "%.1f", d / f }') instructions per stereo frame"
  done
done
