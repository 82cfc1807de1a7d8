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
# 143 on SIGTERM). --dry-run prints the choices and starts nothing.
set -euo pipefail

# A script that starts the run in the background starts it with SIGINT
# ignored (a non-interactive shell does so for its background jobs), and a
# shell cannot trap a signal it was started ignoring: its Ctrl+C, or a
# kill -INT, would pass the run by. The run starts itself once more with
# SIGINT at its default; the mark keeps that to once.
sigint_ignored() {
  local key mask
  while read -r key mask; do
    if [ "$key" = SigIgn: ]; then return $(((0x$mask & 2) == 0)); fi
  done </proc/$$/status
  return 1
}
if [ -z "${TESSALY_LAUNCH_SIGINT_RESET:-}" ] && sigint_ignored; then
  export TESSALY_LAUNCH_SIGINT_RESET=1
  if env --default-signal=INT true 2>/dev/null; then
    exec env --default-signal=INT "$BASH" "$0" "$@"
  fi
  exec python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
    "$BASH" "$0" "$@"
fi
unset TESSALY_LAUNCH_SIGINT_RESET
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
# The stand-in is asked to make the demo account with these, so they can be
# told on every run, not only on the one that made it.
DEMO_PHONE=13800138000
DEMO_PASSWORD=tessaly2024
say() { echo "tessaly: $*"; }
fail() { echo "tessaly: $*" >&2; exit 1; }

# What the run asks python3 before it starts anything, in one start of it
# (where python3 is a version manager's shim, each start takes a second):
# each argument is a question, answered on a line of its own, in order.
#   port:N   a free port on 127.0.0.1: N when nothing holds it, else any;
#            never one answered before in the call, or named by an avoid:N
#   hosts:F  the quote feeds' host names, as the app will use them (F: the
#            bundle's endpoints.json, with the environment's overrides)
#   secrets  the X display's cookie and the view's password, made afresh
# A port is tried as the servers bind it (SO_REUSEADDR), so a port whose last
# connections are still closing (TIME-WAIT, a minute after a quick restart)
# counts as free, as it is for them. Free now is no promise: another run may
# bind it first (see serve_on).
probe() {
  python3 - "$@" <<'PY'
import json, os, secrets, socket, string, sys
from urllib.parse import urlsplit

def free_port(want, taken):
    for port in (want, 0, 0, 0):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            got = s.getsockname()[1]
            if got not in taken:
                return got
        except OSError:
            pass
        finally:
            s.close()
    return None

def feed_hosts(path):
    try:
        with open(path, encoding="utf-8") as f:
            defaults = json.load(f)
    except (OSError, ValueError):
        defaults = {}
    hosts = []
    for key, var in (("quoteListHost", "TESSALY_QUOTE_LIST_HOST"), ("quoteSingleHost", "TESSALY_QUOTE_SINGLE_HOST"),
                     ("suggestHost", "TESSALY_SUGGEST_HOST"), ("marketListHost", "TESSALY_MARKET_LIST_HOST")):
        url = os.environ.get(var) or str(defaults.get(key, ""))
        host = urlsplit(url).hostname or ""
        if host and host not in hosts:
            hosts.append(host)
    return " ".join(hosts)

taken = set()
for question in sys.argv[1:]:
    kind, _, value = question.partition(":")
    if kind == "avoid":
        taken.add(int(value))
    elif kind == "port":
        got = free_port(int(value), taken)
        if got is not None:
            taken.add(got)
        print("" if got is None else got)
    elif kind == "hosts":
        print(feed_hosts(value))
    elif kind == "secrets":
        letters = string.ascii_letters + string.digits
        print(secrets.token_hex(16), "".join(secrets.choice(letters) for _ in range(8)))
PY
}
free_port() { probe ${2:+"avoid:$2"} "port:$1"; }

# Whether process $2 itself holds the socket listening on 127.0.0.1:$1.
listens_as() {
  local hex inode fd
  hex=$(printf '0100007F:%04X' "$1")
  inode=$(awk -v a="$hex" '$2 == a && $4 == "0A" { print $10; exit }' /proc/net/tcp)
  [ -n "$inode" ] || return 1
  for fd in /proc/"$2"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$inode]" ] && return 0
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
app_args=()
if [ -n "${QT_QPA_PLATFORM:-}" ]; then
  display_choice="platform ${QT_QPA_PLATFORM} (from QT_QPA_PLATFORM)"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  display_choice="desktop window on the current display"
else
  headless=1
  for tool in Xvfb x11vnc websockify xauth python3 setsid; do
    command -v "$tool" >/dev/null 2>&1 || fail "no display and no $tool: run 'bash scripts/setup.sh' first"
  done
  [ -f "$NOVNC_DIR/vnc.html" ] || fail "no display and no noVNC in $NOVNC_DIR: run 'bash scripts/setup.sh' first"
fi

questions=()
[ "$offline" = 1 ] || questions+=("hosts:${TESSALY_BUNDLE:-resources}/endpoints.json")
[ "$headless" = 1 ] && questions+=("port:${TESSALY_VNC_PORT:-5900}" "port:${TESSALY_WEB_PORT:-6080}")
[ "$headless" = 1 ] && [ "$dry_run" = 0 ] && questions+=(secrets)
answers=()
if [ ${#questions[@]} -gt 0 ]; then
  probed=$(probe "${questions[@]}")
  mapfile -t answers <<<"$probed"
fi

hosts=""
if [ "$offline" = 1 ]; then
  quote_choice="quotes: served by the stand-in on this machine (--offline); nothing leaves the machine"
else
  hosts=${answers[0]-}
  answers=("${answers[@]:1}")
  quote_choice="quotes: from the public feeds (${hosts// /, }); without internet, holdings keep the last price the server's book or a quote gave them: 'bash scripts/run.sh --offline' serves the feeds locally"
fi

if [ "$headless" = 1 ]; then
  vnc_port=${answers[0]-}
  web_port=${answers[1]-}
  [ -n "$vnc_port" ] && [ -n "$web_port" ] || fail "no free port on 127.0.0.1"
  view_secrets=${answers[2]-}
fi

# The page opens already connected, the phone's screen scaled to the tab.
# The password goes after the '#': the page reads it there, and a browser
# never sends that part, so it reaches no server's log.
page_address() { echo "http://127.0.0.1:$1/vnc.html?autoconnect=1&resize=scale#password=$2"; }
display_line() {
  echo "no display: served on 127.0.0.1 only; open $(page_address "$1" "$3") in a browser (VNC viewer: 127.0.0.1:$2, password $3; from another machine: ssh -L $1:127.0.0.1:$1 <this machine>)"
}

if [ "$dry_run" = 1 ]; then
  say "server: $server_choice"
  say "$quote_choice"
  if [ "$headless" = 1 ]; then
    say "$(display_line "$web_port" "$vnc_port" "<secret>") (<secret>: a password each run makes afresh)"
  else
    say "$display_choice"
  fi
  exit 0
fi

[ -x "$BUILD_DIR/tessaly" ] || fail "no app in $BUILD_DIR: run 'bash scripts/build.sh' first"

# ---- what this run starts, and its stop -------------------------------------------
# Each server and the app run in a session of their own: a Ctrl+C in the
# terminal reaches this script only, which stops the app before the display
# it draws on, so the app never sees its X server go.
rundir=""
app_pid=""
filter_pid=""
pids=()
# What ended the run, for its last line; set once the stop has begun.
ending=""
stopping=""

# Whether the process is a live child of this shell. The shell reaps its
# children by itself at any moment, and a number it reaped may go to another
# process: only a live child of ours is signalled alone, and a stop looks
# for its end rather than `wait` for it (a `wait` for a child the shell has
# already reaped, unnoted, waits for whichever other child ends next).
child_alive() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  set -- ${stat##*) }
  [ "$1" != Z ] && [ "$2" = "$$" ]
}
# Whether the process, or any of the group it leads, is still there.
running() { child_alive "$1" || kill -0 -- "-$1" 2>/dev/null; }
signal_tree() {
  kill "-$1" -- "-$2" 2>/dev/null || true
  if child_alive "$2"; then kill "-$1" "$2" 2>/dev/null || true; fi
}
# Whether the processes after $1 are all gone within $1 tenths of a second.
gone_within() {
  local tenths=$1 pid alive
  shift
  for ((; tenths > 0; tenths--)); do
    alive=0
    for pid in "$@"; do running "$pid" && alive=1; done
    [ "$alive" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}
stop_pids() {
  local pid
  # Each leads a process group of its own (setsid): what it started goes with it.
  for pid in "$@"; do signal_tree TERM "$pid"; done
  gone_within 40 "$@" && return 0
  for pid in "$@"; do signal_tree KILL "$pid"; done
  gone_within 20 "$@" || true
}
# Children this shell has no number of: one started just as a signal came,
# before its number was noted. Builtins only, so the search starts no child.
unnoted_children() {
  local dir pid known=" $app_pid $filter_pid ${pids[*]-} "
  unnoted=()
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    case "$known" in *" $pid "*) continue ;; esac
    if child_alive "$pid"; then unnoted+=("$pid"); fi
  done
}
# Whatever still carries this run's mark in its environment: a process
# started by one that went before it could be stopped (the copy of the shell
# a command runs in, before it becomes that command) has no parent of ours.
run_mark="TESSALY_RUN_ID=$$.$RANDOM$RANDOM"
export "${run_mark?}"
marked_processes() {
  local dir entry
  marked=()
  for dir in /proc/[0-9]*; do
    [ "${dir#/proc/}" != "$$" ] || continue
    { while IFS= read -r -d '' entry; do
        if [ "$entry" = "$run_mark" ]; then marked+=("${dir#/proc/}"); break; fi
      done; } 2>/dev/null <"$dir/environ" || true
  done
}
stop_marked() {
  local pid
  marked_processes
  [ ${#marked[@]} -gt 0 ] || return 0
  for pid in "${marked[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in {1..20}; do
    marked_processes
    [ ${#marked[@]} -gt 0 ] || return 0
    sleep 0.1
  done
  for pid in "${marked[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
# The loopback ports this run's servers were started on. A server told to go
# can be gone from the process table's view (its first thread a zombie, its
# environment unmapped) while its last thread still closes its files: the run
# ends once none of these ports is still listening, a few seconds at most.
served_ports=()
# Each table is read once a pass, for all the ports: a connection table can
# hold thousands of lines (a browser, a test suite), and bash's read seeks
# back after every line, which makes the kernel walk the table again.
ports_closed() {
  [ ${#served_ports[@]} -gt 0 ] || return 0
  local port hex wanted="" table tables=()
  for port in "${served_ports[@]}"; do
    printf -v hex '%04X' "$port"
    wanted+=" $hex"
  done
  for table in /proc/net/tcp /proc/net/tcp6; do
    if [ -r "$table" ]; then tables+=("$table"); fi
  done
  [ ${#tables[@]} -gt 0 ] || return 0
  awk -v wanted="$wanted" '
    BEGIN { n = split(wanted, w, " "); for (i = 1; i <= n; i++) port[w[i]] = 1 }
    $4 == "0A" { sub(/.*:/, "", $2); if ($2 in port) { found = 1; exit } }
    END { exit found }' "${tables[@]}"
}
cleanup() {
  stopping=1
  trap '' INT TERM HUP USR1
  # This shell's ends of the app's log pipe: without them, the filter reads
  # to the app's last line and ends, or ends at once if the app never came.
  exec 6>&- 8<&-
  # The app first, and with it any child not yet noted, the newest of all.
  unnoted_children
  local first=()
  if [ -n "$app_pid" ]; then first+=("$app_pid"); fi
  first+=(${unnoted[@]+"${unnoted[@]}"})
  if [ ${#first[@]} -gt 0 ]; then stop_pids "${first[@]}"; fi
  # The log's reader ends with the app's last line.
  if [ -n "$filter_pid" ]; then
    gone_within 20 "$filter_pid" || true
    stop_pids "$filter_pid"
  fi
  local rest=()
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do rest+=("${pids[i]}"); done
  if [ ${#rest[@]} -gt 0 ]; then stop_pids "${rest[@]}"; fi
  stop_marked
  for _ in {1..50}; do ports_closed && break; sleep 0.1; done
  if [ -n "$rundir" ]; then rm -rf "$rundir"; fi
  say "${ending:-stopped on an error}; everything the run started has stopped" 2>/dev/null || true
}
# A signal that comes while the run stops (a second Ctrl+C) does not cut the stop short.
on_signal() {
  [ -z "$stopping" ] || return 0
  stopping=1
  ending=$2
  exit "$1"
}
trap cleanup EXIT
trap 'on_signal 130 "interrupted (Ctrl+C)"' INT USR1
trap 'on_signal 143 "stopped by SIGTERM"' TERM
trap 'on_signal 129 "the terminal went away (SIGHUP)"' HUP
# A Ctrl+C that comes as a command of this script ends by itself is taken by
# the shell as that command's own to handle, and its trap never runs.
# This watcher, in the terminal's process group too, tells it once more, with
# a signal the shell never passes over; it goes when the script goes.
# Nothing starts before it is ready: it says so once its handlers are set.
exec {watcher_ready}< <(exec python3 -c '
import os, signal, sys, time
launcher = int(sys.argv[1])
signal.signal(signal.SIGINT, lambda *_: os.kill(launcher, signal.SIGUSR1))
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
print("ready", flush=True)
while os.getppid() == launcher:
    time.sleep(1)
' "$$")
pids+=("$!")
read -r -u "$watcher_ready" _ || true
exec {watcher_ready}<&-

rundir=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-run.XXXXXX")
# Qt wants a private runtime folder; a session without one gets this run's.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$rundir/runtime"
  export XDG_RUNTIME_DIR="$rundir/runtime"
fi

# Starts a server ($2 is a function that starts it on the port given and sets
# started_pid) and makes sure the listener on 127.0.0.1 is that very process:
# a port found free may be bound by another run before this one binds it, and
# then the other run would answer at the address printed here. On such a
# loss it tries other ports; the port it owns is left in served_port.
served_port=""
started_pid=""
serve_on() {
  local what=$1 starter=$2 wanted=$3 log=$4 port attempt deadline
  served_port=""
  for attempt in 1 2 3 4 5; do
    if [ "$attempt" = 1 ]; then port=$wanted; else port=$(free_port 0); fi
    [ -n "$port" ] || continue
    served_ports+=("$port")
    "$starter" "$port"
    pids+=("$started_pid")
    deadline=$((SECONDS + 60))
    while kill -0 "$started_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
      if listens_as "$port" "$started_pid"; then
        served_port=$port
        return 0
      fi
      sleep 0.05
    done
    # It could not bind (the port went to someone else) or never got there:
    # the port is no longer this run's to wait on.
    stop_pids "$started_pid"
    unset 'pids[${#pids[@]}-1]'
    unset 'served_ports[${#served_ports[@]}-1]'
  done
  cat "$log" >&2 2>/dev/null || true
  fail "the $what could not get a port of its own on 127.0.0.1 (five tries); nothing was served"
}

# Two runs by one user share the stand-in's state (accounts, books, messages)
# and the app's settings and database, as two phones of one person share one
# book: a trade made in one shows in the other.
# Each run holds a shared lock while it goes; one that finds another's tells.
sharing=""
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
if mkdir -p "$data_home" 2>/dev/null && exec 9>>"$data_home/tessaly-run.lock"; then
  if ! flock -n -x 9; then
    sharing="another run of this user is going: the two share the stand-in's accounts and books and the app's settings and database"
  fi
  flock -n -s 9 || true
fi

parts=()
[ "$use_standin" = 1 ] && parts+=("the stand-in")
[ "$headless" = 1 ] && parts+=("a virtual display served to a browser tab and VNC viewers")
parts+=("the app")
starting="${parts[0]}"
for ((i = 1; i < ${#parts[@]}; i++)); do
  if [ "$i" = $((${#parts[@]} - 1)) ]; then starting+=" and ${parts[i]}"; else starting+=", ${parts[i]}"; fi
done
say "starting $starting"

# The log file is named by the time here, before the run moves to the market's clock.
started=$(date +%Y%m%d-%H%M%S)
# The stand-in keeps server time in Asia/Shanghai and the app sends its
# synchronisation watermark in local time: both run on the market's clock.
export TZ="${TZ:-Asia/Shanghai}"

demo_line=""
if [ "$use_standin" = 1 ]; then
  [ -x "$BUILD_DIR/tessaly-devserver" ] || fail "no stand-in in $BUILD_DIR: run 'bash scripts/build.sh' first"
  standin_args=(--demo --demo-phone "$DEMO_PHONE" --demo-password "$DEMO_PASSWORD" --port 0)
  [ "$offline" = 1 ] && standin_args+=(--feeds)
  [ -n "${TESSALY_DEVSERVER_STATE:-}" ] && standin_args+=(--state "$TESSALY_DEVSERVER_STATE")
  # Made here: the started process opens it only some time after this line.
  : >"$rundir/devserver.log"
  setsid "$BUILD_DIR/tessaly-devserver" "${standin_args[@]}" >"$rundir/devserver.log" 2>&1 &
  standin_pid=$!
  pids+=("$standin_pid")
  port=""
  header=0
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    port=$(sed -n '1s/^PORT \([0-9][0-9]*\)$/\1/p' "$rundir/devserver.log")
    header=$(grep -n -m1 '^demo account' "$rundir/devserver.log" | cut -d: -f1 || true)
    [ -n "$port" ] && [ -n "$header" ] && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$port" ] && [ -n "$header" ] || { cat "$rundir/devserver.log" >&2; fail "the stand-in did not start"; }
  # It bound a port the kernel chose for it; still, only its own listener counts.
  served_ports+=("$port")
  listens_as "$port" "$standin_pid" || fail "the stand-in's port $port is not its own"
  export TESSALY_SERVER="http://127.0.0.1:$port"
  if [ "$offline" = 1 ]; then
    export TESSALY_QUOTE_LIST_HOST="$TESSALY_SERVER" TESSALY_QUOTE_SINGLE_HOST="$TESSALY_SERVER"
    export TESSALY_SUGGEST_HOST="$TESSALY_SERVER" TESSALY_MARKET_LIST_HOST="$TESSALY_SERVER"
  fi
  state=$(sed -n 's/^serving .* (state \(.*\), quote feeds on)$/\1/p; s/^serving .* (state \(.*\))$/\1/p' "$rundir/devserver.log" | head -n1)
  demo_line="demo account: phone $DEMO_PHONE password $DEMO_PASSWORD"
  if ! sed -n "${header}p" "$rundir/devserver.log" | grep -q "^demo account: phone [0-9]* password "; then
    demo_line+=" (made on an earlier run and kept in ${state:-its state file}; a password changed in the app stays changed)"
  fi
  # Its console (verification codes, one line per request) shows here too.
  setsid tail -n "+$((header + 1))" -f --pid="$standin_pid" "$rundir/devserver.log" &
  pids+=("$!")
  server_choice="the development stand-in on $TESSALY_SERVER"
  [ "$offline" = 1 ] && server_choice+=", also playing the four quote feeds"
fi

if [ "$headless" = 1 ]; then
  # An X display that holds the phone's window standing (320x480) and lying
  # (480x320), the window at its top left corner, closed to other local users
  # by a cookie.
  # The view's password (below) was made with it.
  cookie=${view_secrets%% *}
  view_secret=${view_secrets##* }
  [ -n "$cookie" ] && [ -n "$view_secret" ] && [ "$cookie" != "$view_secret" ] || fail "no secrets were made for the view"
  export XAUTHORITY="$rundir/Xauthority"
  : >"$rundir/server-auth"
  : >"$XAUTHORITY"
  xauth -q -f "$rundir/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  # Made here: the started process opens it only some time after this line.
  : >"$rundir/display"
  setsid Xvfb -displayfd 3 -screen 0 480x480x24 -nolisten tcp -auth "$rundir/server-auth" \
    3>"$rundir/display" >"$rundir/xvfb.log" 2>&1 &
  pids+=("$!")
  display=""
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    display=$(tr -dc '0-9' <"$rundir/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.05
  done
  [ -n "$display" ] || { cat "$rundir/xvfb.log" >&2 || true; fail "the virtual X display did not start"; }
  xauth -q -f "$XAUTHORITY" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
  # Qt would centre the window; turned, it would then run off the display's edge.
  app_args=(-qwindowgeometry +0+0)

  # Browsers let any web page open a WebSocket to 127.0.0.1, and the web
  # proxy takes them all: the VNC server asks every viewer, the page and
  # the proxy's included, for this run's password. It reaches the server in
  # a file of this run's private folder, which the server removes once read
  # (not on its command line, which every user sees); VNC reads 8 characters.
  start_vnc() {
    (umask 077 && printf '%s\n' "$view_secret" >"$rundir/vnc-password")
    setsid x11vnc -display "$DISPLAY" -auth "$XAUTHORITY" -localhost -noipv6 -rfbport "$1" -forever -shared \
      -passwdfile "rm:$rundir/vnc-password" -quiet -o "$rundir/x11vnc.log" >/dev/null 2>&1 &
    started_pid=$!
  }
  start_web() {
    setsid websockify --web "$NOVNC_DIR" "127.0.0.1:$1" "127.0.0.1:$vnc_port" >"$rundir/websockify.log" 2>&1 &
    started_pid=$!
  }
  serve_on "VNC server" start_vnc "$vnc_port" "$rundir/x11vnc.log"
  # One that had to take another port may have taken the web port.
  if [ "$served_port" != "$vnc_port" ]; then web_port=$(free_port "$web_port" "$served_port"); fi
  vnc_port=$served_port
  serve_on "browser view" start_web "${web_port:-0}" "$rundir/websockify.log"
  web_port=$served_port
  display_choice=$(display_line "$web_port" "$vnc_port" "$view_secret")
fi

# The app's log, all of it, in a file; its warnings and errors on the console,
# and once a word when a quote feed's host cannot be reached at all.
log_dir="$BUILD_DIR/logs"
mkdir -p "$log_dir"
chmod 700 "$log_dir"
log_file="$(cd "$log_dir" && pwd)/tessaly-$started-$$.log"
(umask 077 && : >"$log_file")
# The pipe from the app to the filter is opened here, both ends, before
# either starts: each inherits its end, and neither opens the pipe by name and
# waits for the other to come, which a stop may keep from coming.
mkfifo "$rundir/app-stderr"
exec 7<>"$rundir/app-stderr" 6>"$rundir/app-stderr" 8<"$rundir/app-stderr" 7<&-
filter_py=$(cat <<'PY'
import re, sys
log = open(sys.argv[1], "ab")
feeds = set(sys.argv[2].split())
said = []
entry = re.compile(rb"^[0-9-]+ [0-9:.]+ (debug|info|warning|critical|fatal) ")
lost = re.compile(rb"Host (\S+) not found")
shown = False
for raw in iter(sys.stdin.buffer.readline, b""):
    log.write(raw)
    log.flush()
    line = raw.decode("utf-8", "replace").rstrip("\n")
    m = entry.match(raw)
    if m:
        shown = m.group(1) in (b"warning", b"critical", b"fatal")
        line = line.split(" ", 1)[-1]
    out = []
    # A message goes on over the lines that do not start a new one.
    if shown:
        out.append("tessaly: app " + line)
    m = lost.search(raw)
    host = m.group(1).decode("utf-8", "replace") if m else ""
    if host in feeds and host not in said:
        if not said:
            out.append("tessaly: the quote feed %s cannot be reached (%s): prices are not updated until it can; "
                       "'bash scripts/run.sh --offline' serves the feeds locally" % (host, m.group(0).decode()))
        else:
            out.append("tessaly: the quote feed %s cannot be reached either" % host)
        said.append(host)
    if out:
        print("\n".join(out), flush=True)
PY
)
setsid python3 -c "$filter_py" "$log_file" "$hosts" <&8 6>&- 8<&- &
filter_pid=$!

say "server: $server_choice"
[ -n "$demo_line" ] && say "$demo_line"
[ -n "$sharing" ] && say "$sharing"
say "$quote_choice"
say "$display_choice"
say "the app's log: $log_file (here: its warnings and errors only)"

QT_MESSAGE_PATTERN='%{time yyyy-MM-dd hh:mm:ss.zzz} %{type} %{if-category}%{category}: %{endif}%{message}' \
  setsid "$BUILD_DIR/tessaly" ${app_args[@]+"${app_args[@]}"} ${args[@]+"${args[@]}"} 2>&6 6>&- 8<&- &
app_pid=$!
exec 6>&- 8<&-
rc=0
wait "$app_pid" || rc=$?
# A signal during the wait ends the run through its trap, not here.
stopping=1
app_pid=""
ending="the app exited with code $rc"
exit "$rc"
