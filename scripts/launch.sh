#!/usr/bin/env bash
# Starts the built app, and what it needs around it, without building:
# - the maker's server: TESSALY_SERVER when it is set; otherwise the
#   development stand-in (tessaly-devserver --demo) on a free loopback port,
#   and with --offline it also plays the four public quote feeds;
# - the screen: the desktop when there is a display; otherwise a virtual X
#   display served on 127.0.0.1 only, to a browser tab (noVNC through
#   websockify) and to VNC viewers (x11vnc -localhost), both behind a VNC
#   password made afresh for each run, which the printed address carries.
# The app's log goes to a file named on the console, which shows its warnings
# and errors only. Everything it starts is stopped by process id, the app
# first, when the app exits or the run is interrupted (exit 130 on SIGINT,
# 143 on SIGTERM, 129 on SIGHUP). --dry-run prints the choices and starts nothing.
#
# The run itself is scripts/launch.py: a shell's traps lose or garble
# signals that come close together, and this program must take each one.
# It runs on the system's python3, which the setup installs: a version
# manager's shim first in PATH takes seconds to start, during which a Ctrl+C
# to a launcher started with SIGINT ignored would be lost.
set -euo pipefail
python=/usr/bin/python3
if [ ! -x "$python" ]; then
  python=$(command -v python3 || true)
  if [ -z "$python" ]; then
    echo "tessaly: no python3: run 'bash scripts/setup.sh' first" >&2
    exit 1
  fi
fi
# -I: the standard library alone, whatever PYTHONPATH or a user's site holds.
exec "$python" -I "$(dirname "$0")/launch.py" "$@"
