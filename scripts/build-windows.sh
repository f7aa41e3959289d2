#!/usr/bin/env bash
# build-windows.sh BUILD_DIR [cmake options...]
# Cross-builds the Brassvelour plug-in for 64-bit Windows into BUILD_DIR on a
# Debian 12 x86-64 machine:
# BUILD_DIR/Brassvelour.vst/Contents/x86_64-win/Brassvelour.dll, which needs
# no other DLL. With BRASSVELOUR_WINDOWS_DEPS=CACHE_DIR (the folder
# scripts/build-windows-deps.sh filled) the DLL has its editor; the bitmaps
# are rendered by a native build of brassvelour_artgen in BUILD_DIR/native-tools. Installs what is missing from Debian (the mingw-w64 cross
# compiler, GoogleTest's sources, Wine) and builds GoogleTest for Windows once,
# into BUILD_DIR/windows-prefix. BRASSVELOUR_WINDOWS_TARGETS lists other
# targets to build instead (for example the tests: effect_dsp_tests
# host_unit_tests). The programs the build runs (each test program, to list
# its cases) run under Wine in BUILD_DIR/wine-prefix, made on first use.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ "${1#-}" != "$1" ]; then
  sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
dir=$1; shift
"$top/scripts/install-deps.sh" "$top/scripts/packages/build.txt" "$top/scripts/packages/windows.txt"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
toolchain="$top/cmake/toolchains/x86_64-w64-mingw32.cmake"
prefix="$dir/windows-prefix"
jobs=$(nproc)

if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$dir/googletest-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
    >/dev/null
  cmake --build "$dir/googletest-build" -j "$jobs" --target install >/dev/null
fi

# The editor: cairo and its libraries from the cache folder, and the bitmaps
# rendered by a native renderer, built with the same options (a compiler
# launcher among them).
gui=(-DBRASSVELOUR_GUI=OFF)
if [ -n "${BRASSVELOUR_WINDOWS_DEPS:-}" ]; then
  deps=$(cd "$BRASSVELOUR_WINDOWS_DEPS" && pwd)/prefix
  if [ ! -f "$deps/lib/libcairo.a" ]; then
    echo "build-windows: no cairo in $deps; run scripts/build-windows-deps.sh $BRASSVELOUR_WINDOWS_DEPS" >&2
    exit 1
  fi
  "$top/scripts/install-deps.sh" "$top"/scripts/packages/{build,gui,host,lv2,clap,tools}.txt
  native="$dir/native-tools"
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBRASSVELOUR_BENCH=OFF "$@" >/dev/null
  cmake --build "$native" -j "$jobs" --target brassvelour_artgen
  gui=(-DBRASSVELOUR_GUI=ON -DBRASSVELOUR_WINDOWS_DEPS_PREFIX="$deps"
       -DBRASSVELOUR_ARTGEN_EXECUTABLE="$native/tools/artgen/brassvelour_artgen")
fi

cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DBRASSVELOUR_WINDOWS_PREFIX="$prefix" "${gui[@]}" -DBRASSVELOUR_BENCH=OFF \
  "$@" >/dev/null
read -r -a targets <<<"${BRASSVELOUR_WINDOWS_TARGETS:-Brassvelour}"
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
