#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app in a phone-sized window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
exec "$BUILD_DIR/tessaly" "$@"
