#!/usr/bin/env bash
# compare-vsthost-render.sh NATIVE_BUILD WINDOWS_BUILD
# Renders the reference scenarios (scripts/reference-scenarios.txt) the way
# users do, through each build's own command-line host: the native build's
# vsthost with its plug-in, and the Windows build's vsthost.exe with
# Brassvelour.dll under Wine. Fails unless every Windows render matches the
# native one within the tolerance (the two C libraries' maths round
# differently in the last bit for some inputs; see compare-render.sh), and
# unless the Windows renders of the scenarios whose parameters stay put are
# the same bit for bit at every block size; then the same for 16- and 24-bit
# output and a render to standard output. Prints the largest difference.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
tolerance=5e-6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

native_host=("$native/tools/host/vsthost")
windows_host=("$top/scripts/windows/wine-run.sh" "$windows/wine-prefix"
              "$windows/tools/host/vsthost.exe")
compare=("$native/tests/tools/host/compare_wav")
native_plugin="$native/Brassvelour.vst"
windows_plugin="$windows/Brassvelour.vst"

"${native_host[@]}" demo-signal "$work/in.wav" >/dev/null

failed=0
largest=0
while read -r -a words; do
  [ ${#words[@]} -gt 0 ] && [ "${words[0]:0:1}" != "#" ] || continue
  name=${words[0]}
  options=("${words[@]:1}")
  "${native_host[@]}" render "$native_plugin" "$work/in.wav" "$work/$name-linux.wav" \
    --tail 2 -q "${options[@]}" </dev/null
  "${windows_host[@]}" render "$windows_plugin" "$work/in.wav" "$work/$name-windows.wav" \
    --tail 2 -q "${options[@]}" </dev/null
  if result=$("${compare[@]}" "$work/$name-linux.wav" "$work/$name-windows.wav" "$tolerance"); then
    echo "compare-vsthost-render: $name: $result"
  else
    echo "compare-vsthost-render: $name: Windows against Linux: $result" >&2
    failed=1
  fi
  difference=$(sed -n 's/.*by at most \([^:]*\).*/\1/p' <<<"$result")
  largest=$(awk -v a="$largest" -v b="${difference:-0}" 'BEGIN { print (b + 0 > a + 0) ? b : a }')
  # Parameter changes fall on block boundaries, so only steady scenarios
  # must give the same samples whatever the block size.
  [[ " ${options[*]} " == *" --at "* ]] && continue
  for block in 1 64 4096; do
    "${windows_host[@]}" render "$windows_plugin" "$work/in.wav" "$work/$name-$block.wav" \
      --tail 2 -q "${options[@]}" --block "$block" </dev/null
    if ! "${compare[@]}" "$work/$name-windows.wav" "$work/$name-$block.wav" 0 >/dev/null; then
      echo "compare-vsthost-render: $name: vsthost.exe renders other samples in blocks of $block" >&2
      failed=1
    fi
  done
done <"$top/scripts/reference-scenarios.txt"
# The integer formats (within the tolerance and one step of the format) and
# a WAV stream on standard output, which vsthost.exe writes without libsndfile.
for format_tolerance in s16:3.6e-5 s24:5.2e-6; do
  format=${format_tolerance%%:*}
  "${native_host[@]}" render "$native_plugin" "$work/in.wav" "$work/$format-linux.wav" \
    --tail 2 -q --format "$format" </dev/null
  "${windows_host[@]}" render "$windows_plugin" "$work/in.wav" "$work/$format-windows.wav" \
    --tail 2 -q --format "$format" </dev/null
  if ! result=$("${compare[@]}" "$work/$format-linux.wav" "$work/$format-windows.wav" \
                "${format_tolerance#*:}"); then
    echo "compare-vsthost-render: --format $format: Windows against Linux: $result" >&2
    failed=1
  fi
done
"${windows_host[@]}" render "$windows_plugin" "$work/in.wav" - --tail 2 -q \
  </dev/null >"$work/stream-windows.wav"
if ! result=$("${compare[@]}" "$work/defaults-linux.wav" "$work/stream-windows.wav" "$tolerance"); then
  echo "compare-vsthost-render: standard output: Windows against Linux: $result" >&2
  failed=1
fi
echo "compare-vsthost-render: largest difference from the Linux renders: $largest (tolerance $tolerance)"
exit $failed
