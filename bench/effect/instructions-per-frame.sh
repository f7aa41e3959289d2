#!/usr/bin/env bash
# instructions-per-frame.sh <build-dir> [kernel...]: instructions that
# processReplacing executes per stereo frame at block 512, counted by
# callgrind, for each kernel (default: scalar sse2 avx neon, those that run here),
# mode and drive. The count is the difference between a long and a short run,
# so the warm-up (filling the delay line) and set-up are left out.
set -euo pipefail
bin="$1/bench/effect/effect_instructions"
shift
kernels=("$@")
[ ${#kernels[@]} -gt 0 ] || kernels=(scalar sse2 avx neon)
short=400
long=2400
count() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='VornBrassvelour::processReplacing*' "$bin" "$@" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
  rm -f "$out"
}
for kernel in "${kernels[@]}"; do
  if ! "$bin" linear typical 0 "$kernel" >/dev/null; then
    echo "$kernel: does not run here"
    continue
  fi
  for mode in linear analog; do
    for drive in typical driven loud; do
      a=$(count "$mode" "$drive" "$short" "$kernel")
      b=$(count "$mode" "$drive" "$long" "$kernel")
      echo "$kernel $mode $drive: $(( (b - a) / ((long - short) * 512) )) instructions per stereo frame"
    done
  done
done
