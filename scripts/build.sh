#!/usr/bin/env bash
# Configures and builds Tessaly in ./build (Debug, with tests): every target,
# or only the targets named (bash scripts/build.sh tessaly tessaly-devserver).
# TESSALY_JOBS sets the parallel jobs (default: the processors it may run on).
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "tessaly: $*"; }
say "checking the packages it needs"
bash scripts/setup.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
JOBS="${TESSALY_JOBS:-$(nproc)}"
source scripts/compiler-cache.sh
# A folder configured before keeps its generator (a plain
# `cmake -S . -B build` makes Makefiles there) and its compiler launcher: a
# launcher added to a folder built without one would compile everything again.
GENERATOR=(-G Ninja)
LAUNCHER=(${CACHE_LAUNCHER[@]+"${CACHE_LAUNCHER[@]}"})
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  GENERATOR=()
  if ! grep -q '^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=.' "$BUILD_DIR/CMakeCache.txt"; then LAUNCHER=(); fi
fi
say "configuring $BUILD_DIR (Debug)"
cmake -S . -B "$BUILD_DIR" ${GENERATOR[@]+"${GENERATOR[@]}"} -DCMAKE_BUILD_TYPE=Debug \
  ${LAUNCHER[@]+"${LAUNCHER[@]}"} >/dev/null
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
say "building ${*:-everything} in $BUILD_DIR ($JOBS jobs)"
cmake --build "$BUILD_DIR" -j "$JOBS" ${TARGETS[@]+"${TARGETS[@]}"}
