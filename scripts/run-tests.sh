#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# an optimised build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
# A cross build for 64-bit ARM without the GUI runs the effect's and the host
# interface's tests under qemu and must render the optimised build's bits;
# so does a cross build for 64-bit Windows under Wine, within a tolerance,
# whose editor is driven there too.
# Then the effect's and the editor's tests, which drive them from several
# threads at once, run a third time under ThreadSanitizer, and the fuzz
# targets (fuzz/) run for a fixed number of inputs each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"

jobs=$(nproc)
status=0
run_suite() {
  local name=$1; shift
  local dir="$top/build/$name"
  echo "== $name build =="
  "$top/scripts/build.sh" "$dir" "$@"
  echo "== $name tests =="
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
}

run_thread_suite() {
  local dir="$top/build/tsan"
  echo "== thread-sanitizer build =="
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBRASSVELOUR_TSAN=ON -DBRASSVELOUR_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs" --target effect_dsp_tests effect_direct_tests effect_plugin_tests editor_tests
  echo "== thread-sanitizer tests =="
  (cd "$dir" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" --timeout 600 -R '^(effect|editor)\.') || status=1
}

# Only what the tests under qemu need: the effect, the host interface and
# vsthost, without the GUI toolkit (its arm64 build would double the time).
run_arm64_suite() {
  local dir="$top/build/arm64-dsp"
  echo "== arm64 build (cross, without the GUI) =="
  BRASSVELOUR_ARM64_TARGETS="Brassvelour vsthost effect_dsp_tests effect_direct_tests \
effect_plugin_tests host_plugin_tests host_unit_tests brassvelour_test_plugin" \
    "$top/scripts/build-arm64.sh" "$dir" -DBRASSVELOUR_GUI=OFF || { status=1; return; }
  echo "== arm64 tests under qemu =="
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 -R '^(effect|host)\.') || status=1
  "$top/scripts/arm64/compare-render.sh" "$top/build/release" "$dir" || status=1
}

# The Windows build with its editor: cairo and its libraries cross-built once
# into a cache folder (kept between runs), then the effect's, the host
# interface's and vsthost.exe's tests under Wine, in a Wine prefix made afresh
# for each run, renders compared with the optimised build's, the effect's own
# and vsthost.exe's of the reference scenarios, vsthost.exe gui with a probe
# editor and with Brassvelour's own. Says how long each part took.
run_windows_suite() {
  local dir="$top/build/windows-suite"
  local deps=${BRASSVELOUR_WINDOWS_DEPS:-$HOME/.cache/brassvelour/windows-deps}
  local started=$SECONDS step=$SECONDS
  echo "== Windows libraries for the editor (cross, cached in $deps) =="
  "$top/scripts/build-windows-deps.sh" "$deps" || { status=1; return; }
  echo "== Windows libraries: $((SECONDS - step)) s =="
  step=$SECONDS
  echo "== Windows build (cross, with the editor) =="
  rm -rf "$dir/wine-prefix" "$dir/wine-prefix.lock"
  BRASSVELOUR_WINDOWS_DEPS="$deps" BRASSVELOUR_WINDOWS_TARGETS="Brassvelour effect_dsp_tests \
effect_direct_tests effect_plugin_tests effect_render_scenarios host_plugin_tests host_unit_tests \
brassvelour_test_plugin vsthost vsthost_windows_tests vsthost_windows_editor_probe \
vsthost_windows_editor_cycles gui_win32_tests" \
    "$top/scripts/build-windows.sh" "$dir" || { status=1; return; }
  echo "== Windows build: $((SECONDS - step)) s =="
  step=$SECONDS
  echo "== Windows tests under Wine =="
  # Debian's wineserver wrapper starts the server with -p0, so it exits the
  # moment its last program ends, and a test starting just then can fail
  # with "recvmsg: Connection reset by peer": a failed test under Wine runs
  # once more, and fails only if it fails again.
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2 \
    -R '^(effect|host|vsthost|gui_win32)\.') || status=1
  "$top/scripts/windows/compare-render.sh" "$top/build/release" "$dir" || status=1
  "$top/scripts/windows/compare-vsthost-render.sh" "$top/build/release" "$dir" || status=1
  echo "== Windows tests and renders: $((SECONDS - step)) s =="
  step=$SECONDS
  # vsthost.exe gui under Wine on a private X server, with a plain Win32
  # editor and with Brassvelour's (splash, drag, menu, keys, fifty reopens),
  # and a render stopped by Ctrl-C.
  (cd "$top/build/release" && BRASSVELOUR_WINDOWS_BUILD="$dir" \
    ctest --output-on-failure --timeout 600 -R '^vsthost\.Windows(Gui|Editor|Render)\.') || status=1
  echo "== Windows editor under Wine: $((SECONDS - step)) s =="
  echo "== Windows suite: $((SECONDS - started)) s =="
}

# The fuzz targets, each for a fixed number of inputs (skipped without clang).
run_fuzz_smoke() {
  "$top/fuzz/run.sh" --smoke || status=1
}

run_suite release -DCMAKE_BUILD_TYPE=Release
run_arm64_suite
run_windows_suite
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DBRASSVELOUR_SANITIZE=ON -DBRASSVELOUR_BENCH=OFF
run_thread_suite
run_fuzz_smoke
exit $status
