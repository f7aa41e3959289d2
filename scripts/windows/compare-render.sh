#!/usr/bin/env bash
# compare-render.sh NATIVE_BUILD WINDOWS_BUILD
# Renders scenarios that drive the effect hard (full feedback into the
# clipper, a resonant filter, the delay gliding and approaching, tempo sync,
# odd block sizes) through the native build's plug-in and through the Windows
# build's under Wine, with each build's effect_render_scenarios. Fails unless
# the Windows build renders the same samples at every block size, bit for
# bit, and the native build's within the tolerance: the two C libraries'
# maths (sin, cos, exp, pow ... in the filter design and the parameter
# mappings) round differently in the last bit for some inputs.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
# Measured: the first three scenarios give the same bits on both; the
# filter sweep differs in 1176 of 352800 samples, by at most 2.41e-6 (mingw's
# powf, sin and cos round about 1 input in 500 to 2000 the other way); twice
# that is allowed.
tolerance=5e-6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

native_renders=("$native/tests/effect/effect_render_scenarios")
windows_renders=("$top/scripts/windows/wine-run.sh" "$windows/wine-prefix"
                 "$windows/tests/effect/effect_render_scenarios.exe")

failed=0
mkdir "$work/native" "$work/windows"
"${native_renders[@]}" render "$work/native"
"${windows_renders[@]}" render "$work/windows"
for block in 1 64 4096; do
  mkdir "$work/windows-$block"
  "${windows_renders[@]}" render "$work/windows-$block" "$block"
  for render in "$work/windows"/*.f32; do
    name=$(basename "$render" .f32)
    if ! cmp -s "$render" "$work/windows-$block/$name.f32"; then
      echo "compare-render: $name: the Windows build renders other samples in blocks of $block" >&2
      failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "compare-render: the Windows build renders the same samples at every block size"
echo "compare-render: the Windows build against the native one (tolerance $tolerance):"
"${native_renders[@]}" compare "$work/native" "$work/windows" "$tolerance" || failed=1
exit $failed
