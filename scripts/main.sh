#!/usr/bin/env bash
# The main job: install what is missing, build the plug-in in both formats and
# vsthost (the test command builds the rest), install the VST 2.4 bundle into
# ~/.vst, the LV2 bundle into ~/.lv2 and vsthost into ~/.local/bin, show what
# a VST host and an LV2 host see of the plug-in, and render a demo through it.
# BRASSVELOUR_BUILD_DIR chooses another build folder (default build/release,
# which the test command then builds on).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
dir="${BRASSVELOUR_BUILD_DIR:-$top/build/release}"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(vsthost)
available=$(cmake --build "$dir" --target help)
for target in Brassvelour brassvelour_lv2_dsp brassvelour_lv2_ui; do
  if grep -w "$target" <<<"$available" >/dev/null; then targets+=("$target"); fi
done
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
# The bundle's binary folder is named after this machine's processor.
if [ ! -f "$dir/Brassvelour.vst/Contents/$(uname -m)-linux/Brassvelour.so" ]; then
  echo "main: the Brassvelour plug-in is not built yet (no effect sources in this checkout)." >&2
  echo "main: vsthost is ready at $dir/tools/host/vsthost" >&2
  exit 1
fi

echo "== Installing the plug-in (VST 2.4, LV2 and CLAP) and vsthost =="
bundles=$("$top/scripts/install-plugin.sh" "$dir")
mapfile -t installed <<<"$bundles"
printf '%s\n' "${installed[@]}"
plugin=${installed[0]}
vsthost=$("$top/scripts/install-vsthost.sh" "$dir")
echo "$vsthost"

echo
echo "== What a VST 2.4 host sees =="
"$vsthost" info "$plugin"

if [ ${#installed[@]} -gt 1 ] && command -v lv2info >/dev/null; then
  echo
  echo "== What an LV2 host sees (lv2info) =="
  # The bundle just installed, whatever else LV2_PATH holds.
  LV2_PATH="$(dirname "${installed[1]}"):/usr/lib/lv2" \
    lv2info https://brassvelour.org/plugins/brassvelour
fi

echo
echo "== Demo render =="
demo="$top/build/demo"
mkdir -p "$demo"
"$vsthost" demo-signal "$demo/demo-input.wav"
# Dotted-eighth echoes at 120 bpm (Sync on, Resolution "1/8 P"), 60 % feedback,
# a resonant low-pass darkening each repeat.
"$vsthost" render "$plugin" "$demo/demo-input.wav" "$demo/brassvelour-demo.wav" \
  --tempo 120 \
  --param FeedBack=0.6 --param "Mix Dry/Wet=0.45" \
  --param Cutoff=0.75 --param Resonance=0.3 \
  --param Sync=1 --param Resolution=0.92
echo
echo "Demo written to: $demo/brassvelour-demo.wav"
