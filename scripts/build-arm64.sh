#!/usr/bin/env bash
# build-arm64.sh BUILD_DIR [cmake options...]
# Cross-builds the Brassvelour.vst bundle (with its editor) and vsthost for
# 64-bit ARM Linux into BUILD_DIR, on a Debian 12 x86-64 machine. Installs
# what is missing from Debian (the cross compiler, qemu-user, cmake), and
# unpacks the arm64 libraries into a sysroot of their own, outside the host's
# package database: BRASSVELOUR_ARM64_SYSROOT names its folder (default
# ~/.cache/brassvelour/arm64-sysroot), made once and reused.
# BRASSVELOUR_ARM64_TARGETS lists other targets to build instead (for
# example the tests: effect_dsp_tests effect_plugin_tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ "${1#-}" != "$1" ]; then
  sed -n '2,10s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
dir=$1; shift
"$top/scripts/install-deps.sh" "$top/scripts/packages/build.txt" "$top/scripts/packages/arm64.txt"
sysroot="${BRASSVELOUR_ARM64_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/brassvelour/arm64-sysroot}"
"$top/scripts/arm64/make-sysroot.sh" "$sysroot"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DBRASSVELOUR_ARM64_SYSROOT="$sysroot" "$@" >/dev/null
read -r -a targets <<<"${BRASSVELOUR_ARM64_TARGETS:-Brassvelour brassvelour_clap vsthost}"
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
