#!/usr/bin/env bash
# Starts the built app, and what it needs around it, without building:
# - the maker's server: TESSALY_SERVER when it is set; otherwise the
#   development stand-in (tessaly-devserver --demo) on a free loopback port,
#   and with --offline it also plays the four public quote feeds;
# - the screen: the desktop when there is a display; otherwise a virtual X
#   display served on 127.0.0.1 only, to a browser tab (noVNC through
#   websockify) and to VNC viewers (x11vnc -localhost).
# Everything it starts is stopped by process id when the app exits or the
# run is interrupted. --dry-run prints the choices and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

dry_run=0
offline=0
args=()
for a in "$@"; do
  case "$a" in
    --dry-run) dry_run=1 ;;
    --offline) offline=1 ;;
    *) args+=("$a") ;;
  esac
done

BUILD_DIR="${TESSALY_BUILD_DIR:-build}"
NOVNC_DIR="${TESSALY_NOVNC_DIR:-/usr/share/novnc}"
say() { echo "tessaly: $*"; }
fail() { echo "tessaly: $*" >&2; exit 1; }

# A free port on 127.0.0.1: the wanted one when nothing holds it, else any.
free_port() {
  python3 - "$1" "${2:-0}" <<'PY'
import socket, sys
want, avoid = int(sys.argv[1]), int(sys.argv[2])
for port in (want, 0, 0, 0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind(("127.0.0.1", port))
        got = s.getsockname()[1]
        if got != avoid:
            print(got)
            break
    except OSError:
        pass
    finally:
        s.close()
PY
}

# Waits until something listens on 127.0.0.1:port (the kernel's socket table).
wait_listening() {
  local hex
  hex=$(printf '0100007F:%04X' "$1")
  for _ in $(seq 1 200); do
    if awk -v a="$hex" '$2 == a && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp; then return 0; fi
    sleep 0.05
  done
  return 1
}

# ---- choices --------------------------------------------------------------------
if [ -n "${TESSALY_SERVER:-}" ]; then
  [ "$offline" = 1 ] && fail "--offline plays the quote feeds on the stand-in; unset TESSALY_SERVER to use it"
  server_choice="maker's server ${TESSALY_SERVER} (from TESSALY_SERVER)"
  use_standin=0
else
  use_standin=1
  server_choice="the development stand-in (tessaly-devserver --demo) on a free 127.0.0.1 port"
  if [ "$offline" = 1 ]; then
    server_choice+=", also playing the four quote feeds"
  else
    server_choice+="; quote feeds from their public hosts"
  fi
fi

headless=0
if [ -n "${QT_QPA_PLATFORM:-}" ]; then
  display_choice="platform ${QT_QPA_PLATFORM} (from QT_QPA_PLATFORM)"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  display_choice="desktop window on the current display"
else
  headless=1
  for tool in Xvfb x11vnc websockify xauth python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "no display and no $tool: run 'bash scripts/setup.sh' first"
  done
  [ -f "$NOVNC_DIR/vnc.html" ] || fail "no display and no noVNC in $NOVNC_DIR: run 'bash scripts/setup.sh' first"
  vnc_port=$(free_port "${TESSALY_VNC_PORT:-5900}")
  web_port=$(free_port "${TESSALY_WEB_PORT:-6080}" "$vnc_port")
  [ -n "$vnc_port" ] && [ -n "$web_port" ] || fail "no free port on 127.0.0.1"
  display_choice="no display: the app runs on a virtual X display served on 127.0.0.1 only; open http://127.0.0.1:${web_port}/vnc.html in a browser (or a VNC viewer on 127.0.0.1:${vnc_port}; from another machine through an SSH tunnel: ssh -L ${web_port}:127.0.0.1:${web_port} <this machine>)"
fi

if [ "$dry_run" = 1 ]; then
  say "server: $server_choice"
  say "$display_choice"
  exit 0
fi

[ -x "$BUILD_DIR/tessaly" ] || fail "no app in $BUILD_DIR: run 'bash scripts/build.sh' first"

# ---- what this run starts, and its stop -------------------------------------------
rundir=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-run.XXXXXX")
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
  for _ in $(seq 1 50); do
    local alive=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$rundir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The stand-in keeps server time in Asia/Shanghai and the app sends its
# synchronisation watermark in local time: both run on the market's clock.
export TZ="${TZ:-Asia/Shanghai}"

if [ "$use_standin" = 1 ]; then
  [ -x "$BUILD_DIR/tessaly-devserver" ] || fail "no stand-in in $BUILD_DIR: run 'bash scripts/build.sh' first"
  standin_args=(--demo --port 0)
  [ "$offline" = 1 ] && standin_args+=(--feeds)
  [ -n "${TESSALY_DEVSERVER_STATE:-}" ] && standin_args+=(--state "$TESSALY_DEVSERVER_STATE")
  "$BUILD_DIR/tessaly-devserver" "${standin_args[@]}" >"$rundir/devserver.log" 2>&1 &
  standin_pid=$!
  pids+=("$standin_pid")
  port=""
  for _ in $(seq 1 600); do
    port=$(sed -n '1s/^PORT \([0-9][0-9]*\)$/\1/p' "$rundir/devserver.log")
    [ -n "$port" ] && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$port" ] || { cat "$rundir/devserver.log" >&2; fail "the stand-in did not start"; }
  export TESSALY_SERVER="http://127.0.0.1:$port"
  if [ "$offline" = 1 ]; then
    export TESSALY_QUOTE_LIST_HOST="$TESSALY_SERVER" TESSALY_QUOTE_SINGLE_HOST="$TESSALY_SERVER"
    export TESSALY_SUGGEST_HOST="$TESSALY_SERVER" TESSALY_MARKET_LIST_HOST="$TESSALY_SERVER"
  fi
  # Its console (verification codes, one line per request) shows here too.
  tail -n +2 -f --pid="$standin_pid" "$rundir/devserver.log" &
  pids+=("$!")
  server_choice="the development stand-in on $TESSALY_SERVER"
  [ "$offline" = 1 ] && server_choice+=", also playing the four quote feeds"
fi

if [ "$headless" = 1 ]; then
  # An X display of the phone window's size, closed to other local users by a cookie.
  cookie=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
  export XAUTHORITY="$rundir/Xauthority"
  : >"$rundir/server-auth"
  : >"$XAUTHORITY"
  xauth -q -f "$rundir/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 3 -screen 0 320x480x24 -nolisten tcp -auth "$rundir/server-auth" \
    3>"$rundir/display" >"$rundir/xvfb.log" 2>&1 &
  pids+=("$!")
  display=""
  for _ in $(seq 1 200); do
    display=$(tr -dc '0-9' <"$rundir/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.05
  done
  [ -n "$display" ] || { cat "$rundir/xvfb.log" >&2; fail "the virtual X display did not start"; }
  xauth -q -f "$XAUTHORITY" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
  x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -noipv6 -rfbport "$vnc_port" -forever -shared \
    -nopw -quiet -o "$rundir/x11vnc.log" >/dev/null 2>&1 &
  pids+=("$!")
  websockify --web "$NOVNC_DIR" "127.0.0.1:$web_port" "127.0.0.1:$vnc_port" >"$rundir/websockify.log" 2>&1 &
  pids+=("$!")
  wait_listening "$vnc_port" || { cat "$rundir/x11vnc.log" >&2; fail "the VNC server did not start"; }
  wait_listening "$web_port" || { cat "$rundir/websockify.log" >&2; fail "the browser view did not start"; }
  display_choice="no display: served on 127.0.0.1 only; open http://127.0.0.1:${web_port}/vnc.html in a browser (VNC viewer: 127.0.0.1:${vnc_port}; from another machine: ssh -L ${web_port}:127.0.0.1:${web_port} <this machine>)"
fi

say "server: $server_choice"
if [ "$use_standin" = 1 ]; then
  grep '^demo account' "$rundir/devserver.log" | sed 's/^/tessaly: /' || true
fi
say "$display_choice"

"$BUILD_DIR/tessaly" ${args[@]+"${args[@]}"} &
app_pid=$!
pids+=("$app_pid")
rc=0
wait "$app_pid" || rc=$?
exit "$rc"
