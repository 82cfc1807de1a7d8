#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app in a phone-sized window.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the window is served through
# Qt's VNC platform on 127.0.0.1; --dry-run prints that choice and exits.
set -euo pipefail
cd "$(dirname "$0")/.."

dry_run=0
args=()
for a in "$@"; do
  if [ "$a" = "--dry-run" ]; then dry_run=1; else args+=("$a"); fi
done

VNC_PORT="${TESSALY_VNC_PORT:-5900}"
if [ -n "${QT_QPA_PLATFORM:-}" ]; then
  choice="platform ${QT_QPA_PLATFORM} (from QT_QPA_PLATFORM)"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  choice="desktop window on the current display"
else
  export QT_QPA_PLATFORM="vnc:addr=127.0.0.1:port=${VNC_PORT}:size=320x480"
  choice="no display: VNC server on 127.0.0.1:${VNC_PORT} (connect with any VNC viewer, e.g. 'vncviewer 127.0.0.1:${VNC_PORT}')"
fi

if [ "$dry_run" = 1 ]; then
  echo "tessaly: $choice"
  exit 0
fi

bash scripts/build.sh
BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
echo "tessaly: $choice"
exec "$BUILD_DIR/tessaly" ${args[@]+"${args[@]}"}
