#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app in a phone-sized window
# (scripts/launch.sh says against which server and on which screen).
# --dry-run prints those choices without installing, building or starting.
set -euo pipefail
cd "$(dirname "$0")/.."

for a in "$@"; do
  if [ "$a" = "--dry-run" ]; then exec bash scripts/launch.sh "$@"; fi
done
bash scripts/build.sh
exec bash scripts/launch.sh "$@"
