#!/usr/bin/env bash
# Configures and builds Tessaly in ./build (Debug, with tests): every target,
# or only the targets named (bash scripts/build.sh tessaly tessaly-devserver).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
LAUNCHER=()
# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" >/dev/null
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" ${TARGETS[@]+"${TARGETS[@]}"}
