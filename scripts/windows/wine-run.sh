#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a 64-bit Windows program under Wine in the Wine prefix PREFIX, a folder
# of the build's own, making the prefix first when it is not there yet (once,
# however many programs start at the same time). Headless and quiet: no Wine
# debug output, and no Mono or Gecko installers offered.
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,6s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
prefix=$(realpath -m "$1"); shift
wine=${BRASSVELOUR_WINE64:-/usr/lib/wine/wine64}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The marker is written after the prefix is complete, so a half-made prefix
# is never used.
made="$prefix/.brassvelour-made"
if [ ! -f "$made" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$made" ]; then
      rm -rf "$prefix"
      "$wine" wineboot --init >/dev/null 2>&1
      touch "$made"
    fi
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
