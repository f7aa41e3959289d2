#!/usr/bin/env bash
# compare-render.sh NATIVE_BUILD ARM64_BUILD
# Renders the same input through the native build's plug-in with its vsthost
# and through the arm64 build's under qemu-aarch64, for the reference
# scenarios in scripts/reference-scenarios.txt (full feedback into the
# clipper, a resonant filter, the delay gliding and approaching, odd block
# sizes), and fails unless every output file is the same byte for byte.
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

failed=0
while read -r -a words; do
  [ ${#words[@]} -gt 0 ] && [ "${words[0]:0:1}" != "#" ] || continue
  name=${words[0]}
  options=("${words[@]:1}")
  "${native_host[@]}" render "$native_plugin" "$work/in.wav" "$work/$name-x86_64.wav" \
    --tail 2 -q "${options[@]}" </dev/null
  "${arm64_host[@]}" render "$arm64_plugin" "$work/in.wav" "$work/$name-aarch64.wav" \
    --tail 2 -q "${options[@]}" </dev/null
  # From the data chunk on: the header's PEAK chunk holds the time of writing.
  if same_audio "$work/$name-x86_64.wav" "$work/$name-aarch64.wav"; then
    echo "compare-render: $name: the same samples on arm64 as on x86-64"
  else
    echo "compare-render: $name: arm64 and x86-64 render different samples" >&2
    failed=1
  fi
done <"$(dirname "$0")/../reference-scenarios.txt"
exit $failed
