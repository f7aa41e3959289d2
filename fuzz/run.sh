#!/usr/bin/env bash
# fuzz/run.sh [--smoke | --runs N | --seconds S] [TARGET...]
#
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each, starting from its
# seed corpus in fuzz/corpus/<target>/:
#   --smoke       a fixed number of inputs each, sized for a few seconds per
#                 target, with a fixed seed (the test command uses this)
#   --runs N      N inputs each, with a fixed seed
#   --seconds S   for S seconds each (default: 60)
# Targets: plugin_calls, image_decoders, vsthost_input, clap_state (default: all).
# New inputs the fuzzer finds go to build/fuzz/corpus/<target>/, crashing
# ones to build/fuzz/artifacts/. Prints each target's executions and rate;
# exits non-zero when a target failed. Without clang it says so and exits 0.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BRASSVELOUR_FUZZ_BUILD:-$top/build/fuzz}

limit=(-max_total_time=60)
smoke=0
seeded=()
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) smoke=1; seeded=(-seed=1); shift ;;
    --runs) limit=(-runs="$2"); seeded=(-seed=1); shift 2 ;;
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(plugin_calls image_decoders vsthost_input clap_state)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz targets are skipped"
  exit 0
fi

echo "== fuzz build =="
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSVELOUR_FUZZ=ON -DBRASSVELOUR_SANITIZE=ON -DBUILD_TESTING=OFF -DBRASSVELOUR_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Options per target: the plug-in's call sequences need long inputs; images
# may be large, but no decoder may allocate wildly.
options_for() {
  case $1 in
    plugin_calls) echo "-max_len=8192 -len_control=0" ;;
    image_decoders) echo "-max_len=65536 -malloc_limit_mb=256" ;;
    vsthost_input) echo "-max_len=4096" ;;
    clap_state) echo "-max_len=8192" ;;
  esac
}

# Inputs per target for --smoke: a few seconds each on a loaded machine (the
# plug-in's call sequences are long; the decoders refuse most inputs quickly).
smoke_runs_for() {
  case $1 in
    plugin_calls) echo 400 ;;
    image_decoders) echo 100000 ;;
    vsthost_input) echo 30000 ;;
    clap_state) echo 20000 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export BRASSVELOUR_FUZZ_COUNTS=1
mkdir -p "$build/artifacts"
status=0
passed=0
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  if [ "$smoke" = 1 ]; then
    # From the seeds alone, so that every smoke run does the same work.
    corpus="$build/smoke-corpus/$target"
    rm -rf "$corpus"
  fi
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "== fuzz $target =="
  [ "$smoke" = 1 ] && limit=(-runs="$(smoke_runs_for "$target")")
  # shellcheck disable=SC2046
  if (cd "$build" && "$build/fuzz/fuzz_$target" "${limit[@]}" "${seeded[@]}" $(options_for "$target") \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$corpus" "$top/fuzz/corpus/$target") >"$log" 2>&1; then
    grep -E '^(Done|plugin_calls:|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log" |
      grep -v '^plugin_calls:' || true
    grep '^plugin_calls:' "$log" | tail -1 || true
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    echo "fuzz: $target FAILED; its log is $log:"
    grep -v '^#' "$log" | tail -40
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
