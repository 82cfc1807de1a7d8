#!/usr/bin/env bash
# Installs what is missing, builds what a run needs (the app, and the stand-in
# server unless TESSALY_SERVER names one: not the tests), and starts the app in
# a phone-sized window (scripts/launch.sh says against which server and on
# which screen). --dry-run prints those choices, the build targets included,
# without installing, building or starting.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(tessaly)
if [ -z "${TESSALY_SERVER:-}" ]; then targets+=(tessaly-devserver); fi

for a in "$@"; do
  if [ "$a" = "--dry-run" ]; then
    echo "tessaly: build: ${targets[*]} in ${TESSALY_BUILD_DIR:-build}"
    exec bash scripts/launch.sh "$@"
  fi
done
bash scripts/build.sh "${targets[@]}"
exec bash scripts/launch.sh "$@"
