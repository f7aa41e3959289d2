#!/usr/bin/env bash
# compare-render.sh NATIVE_BUILD ARM64_BUILD
# Renders the same input through the native build's plug-in with its vsthost
# and through the arm64 build's under qemu-aarch64, for parameter sets that
# drive the effect hard (full feedback into the clipper, a resonant filter,
# the delay gliding and approaching, odd block sizes), and fails unless every
# output file is the same byte for byte.
set -euo pipefail
native=$1
arm64=$2
# The arm64 libraries qemu loads: the sysroot the build was configured with.
sysroot=$(sed -n 's/^BRASSVELOUR_ARM64_SYSROOT:[A-Z]*=//p' "$arm64/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

native_host=("$native/tools/host/vsthost")
arm64_host=(qemu-aarch64 -L "${sysroot:-/}" "$arm64/tools/host/vsthost")
native_plugin="$native/Brassvelour.vst"
arm64_plugin="$arm64/Brassvelour.vst"

same_audio() {
  local a b
  a=$(grep -boa data "$1" | head -1 | cut -d: -f1)
  b=$(grep -boa data "$2" | head -1 | cut -d: -f1)
  [ -n "$a" ] && [ "$a" = "$b" ] && cmp -s <(tail -c +"$((a + 1))" "$1") <(tail -c +"$((b + 1))" "$2")
}

"${native_host[@]}" demo-signal "$work/in.wav" >/dev/null

# Parameter 1 is "Mix Dry/Wet".
scenarios=(
  "linear-driven --param FeedBack=1 --param 1=0.6 --param Cutoff=0.85 --param Resonance=0.9
   --param Delay=0.3 --at 0.7 --param Delay=0.05 --block 512"
  "analog-sync --param Mode=1 --param FeedBack=0.95 --param Resonance=0.7 --param Sync=1
   --param Resolution=0.5 --tempo 133 --at 0.4 --param Resolution=0.9 --block 100"
  "analog-approach --param Mode=1 --param FeedBack=0.8 --param Cutoff=0.2 --param Delay=1
   --at 0.3 --param Delay=0 --block 37"
)
failed=0
for scenario in "${scenarios[@]}"; do
  read -r -a words <<<"$(echo "$scenario" | tr '\n' ' ')"
  name=${words[0]}
  options=("${words[@]:1}")
  "${native_host[@]}" render "$native_plugin" "$work/in.wav" "$work/$name-x86_64.wav" \
    --tail 2 -q "${options[@]}"
  "${arm64_host[@]}" render "$arm64_plugin" "$work/in.wav" "$work/$name-aarch64.wav" \
    --tail 2 -q "${options[@]}"
  # From the data chunk on: the header's PEAK chunk holds the time of writing.
  if same_audio "$work/$name-x86_64.wav" "$work/$name-aarch64.wav"; then
    echo "compare-render: $name: the same samples on arm64 as on x86-64"
  else
    echo "compare-render: $name: arm64 and x86-64 render different samples" >&2
    failed=1
  fi
done
exit $failed
