#!/usr/bin/env bash
# Installs what is missing, builds once, and runs the tests in two stages:
#
#   tests  one clang build in ./build-sanitize with AddressSanitizer and
#          UndefinedBehaviorSanitizer (leak checking on; any finding fails
#          the program): every test program headless through CTest
#   fuzz   the libFuzzer targets of that build, each for a short fixed time
#          on its seed corpus (fuzz/corpus/<target>)
#
# Without options both run, in that order, and the first failing stage fails
# the script. "--stage NAME" (repeatable) runs only the named stages;
# arguments after "--" go to ctest. TESSALY_FUZZ_SECONDS sets the time per
# fuzz target (default 20); TESSALY_JOBS the parallel jobs (default: the
# processors this script may run on).
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --stage) stages+=("$2"); shift 2 ;;
    --stage=*) stages+=("${1#--stage=}"); shift ;;
    --) shift; ctest_args=("$@"); break ;;
    *) ctest_args+=("$1"); shift ;;
  esac
done
if [ ${#stages[@]} -eq 0 ]; then stages=(tests fuzz); fi
for s in "${stages[@]}"; do
  case "$s" in tests|fuzz) ;; *) echo "test.sh: unknown stage '$s' (tests, fuzz)" >&2; exit 2 ;; esac
done
wants() { local s; for s in "${stages[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

# nproc honours an affinity mask (taskset), so a run held to two processors
# builds and tests with two jobs.
JOBS="${TESSALY_JOBS:-$(nproc)}"
BUILD_DIR="${TESSALY_SANITIZE_BUILD_DIR:-build-sanitize}"
FUZZ_SECONDS="${TESSALY_FUZZ_SECONDS:-20}"
export QT_QPA_PLATFORM=offscreen

stage_start=0
begin() { stage_start=$(date +%s); echo "== test.sh: stage $1"; }
finish() { echo "== test.sh: stage $1 passed in $(( $(date +%s) - stage_start )) s"; }

echo "== test.sh: checking the packages it needs"
bash scripts/setup.sh
source scripts/compiler-cache.sh
# -O0 and line tables only (-g1): most of a build's time is code generation
# and debug information; the sanitizers' reports keep their file and line.
echo "== test.sh: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DTESSALY_SANITIZE=ON -DTESSALY_BUILD_FUZZERS=ON \
  ${CACHE_LAUNCHER[@]+"${CACHE_LAUNCHER[@]}"} >/dev/null

if wants tests; then
  begin tests
  build_start=$(date +%s)
  cmake --build "$BUILD_DIR" -j "$JOBS"
  echo "== test.sh: built in $(( $(date +%s) - build_start )) s"
  # No program runs twice: the tests wait for events, never for time, so a
  # failure is a fault, and a race that shows once in a while fails the stage
  # as often as it shows.
  (cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" ${ctest_args[@]+"${ctest_args[@]}"})
  finish tests
fi

if wants fuzz; then
  begin fuzz
  cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzzers
  work="$BUILD_DIR/fuzz-runs"
  rm -rf "$work"
  mkdir -p "$work"
  # A small quarantine: the store opens a connection per call, and recycling
  # the memory SQLite takes for each through the default 256 MiB quarantine
  # costs a fuzz target nine inputs in ten.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=16"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
  pids=()
  names=()
  for source in fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    corpus="fuzz/corpus/$name"
    if [ ! -d "$corpus" ]; then echo "fuzz: $name has no seed corpus in $corpus" >&2; exit 1; fi
    mkdir -p "$work/$name/new"
    # New inputs go to a scratch folder; the seed corpus is only read.
    "$BUILD_DIR/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$name/" "$work/$name/new" "$corpus" >"$work/$name/log" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "fuzz: ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}/log" | grep -o '[0-9]*$') runs, no finding"
    else
      failed=1
      echo "fuzz: ${names[$i]} FAILED; its log ($work/${names[$i]}/log) ends:" >&2
      tail -n 60 "$work/${names[$i]}/log" >&2
    fi
  done
  [ "$failed" = 0 ]
  finish fuzz
fi
