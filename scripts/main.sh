#!/usr/bin/env bash
# The main job: install what is missing, build the plug-in, and show what a
# host sees of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
dir="$top/build/release"
"$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release
plugin="$dir/Brassvelour.vst/Contents/x86_64-linux/Brassvelour.so"
if [ -x "$dir/tools/host/vsthost" ] && [ -f "$plugin" ]; then
  "$dir/tools/host/vsthost" info "$plugin"
elif [ -f "$plugin" ]; then
  echo "Built $plugin"
  nm -D --defined-only "$plugin"
else
  echo "The plug-in is not built yet."
fi
