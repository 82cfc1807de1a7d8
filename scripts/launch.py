# Starts the built app, and what it needs around it, without building
# (scripts/launch.sh runs it; see there for what it starts and says).
# The run's supervision lives here rather than in the shell: a signal sets a
# mark and wakes the one loop that waits, so that it is taken once, whatever
# the program is doing when it lands, and the stop that follows runs to its
# end whatever comes after it.
import signal

# First of all, before the modules load: a signal that comes from here on is
# kept, and acted on once the run can stop cleanly. A launcher started with
# SIGINT ignored (a script's background job) takes it all the same. One
# started with SIGHUP ignored (nohup) keeps it ignored, as nohup asks.
received = []


def _take(signum, _frame):
    received.append(signum)


TAKEN = [signal.SIGINT, signal.SIGTERM]
if signal.getsignal(signal.SIGHUP) != signal.SIG_IGN:
    TAKEN.append(signal.SIGHUP)
for _s in TAKEN:
    signal.signal(_s, _take)

import os  # noqa: E402

# The wait wakes on a signal through this pipe, wherever it waits.
_wake_r, _wake_w = os.pipe()
os.set_blocking(_wake_r, False)
os.set_blocking(_wake_w, False)
signal.set_wakeup_fd(_wake_w, warn_on_full_buffer=False)

import fcntl  # noqa: E402
import json  # noqa: E402
import secrets  # noqa: E402
import select  # noqa: E402
import shutil  # noqa: E402
import socket  # noqa: E402
import string  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402
from urllib.parse import urlsplit  # noqa: E402

ENDINGS = {
    signal.SIGINT: (130, "interrupted (Ctrl+C)"),
    signal.SIGTERM: (143, "stopped by SIGTERM"),
    signal.SIGHUP: (129, "the terminal went away (SIGHUP)"),
}

# The stand-in is asked to make the demo account with these, so they can be
# told on every run, not only on the one that made it.
DEMO_PHONE = "13800138000"
DEMO_PASSWORD = "tessaly2024"

# The app's log: all of it to a file; its warnings and errors to the console,
# and once a word when a quote feed's host cannot be reached at all. A
# process of its own, reading the app's standard error to its last line.
FILTER = r'''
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
'''


class Failed(Exception):
    """The run cannot go on; the message says why."""


class Interrupted(Exception):
    """A signal came: the run stops."""


def say(text, stream=None):
    # A terminal that went away (SIGHUP) or a reader that left takes no more
    # lines: the stop goes on all the same.
    try:
        out = stream or sys.stdout
        out.write("tessaly: %s\n" % text)
        out.flush()
    except (OSError, ValueError):
        pass


def show_file(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
        sys.stderr.buffer.write(data)
        sys.stderr.flush()
    except (OSError, ValueError):
        pass


# ---- ports and sockets ------------------------------------------------------------
# A port is tried as the servers bind it (SO_REUSEADDR), so a port whose last
# connections are still closing (TIME-WAIT, a minute after a quick restart)
# counts as free, as it is for them. Free now is no promise: another run may
# bind it first (see serve_on).
def free_port(want, taken=()):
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


def listening_sockets(tables=("/proc/net/tcp", "/proc/net/tcp6")):
    """Every listening socket of the kernel's tables: (local address as the table writes it, inode)."""
    out = []
    for table in tables:
        try:
            # One read of the whole table: beside thousands of connections a
            # line-by-line read makes the kernel walk it again for each line.
            with open(table, "rb") as f:
                text = f.read().decode("ascii", "replace")
        except OSError:
            continue
        for line in text.splitlines()[1:]:
            cols = line.split()
            if len(cols) > 9 and cols[3] == "0A":
                out.append((cols[1], cols[9]))
    return out


def loopback(port):
    """The kernel's name of a listener on 127.0.0.1: "0100007F:170C"."""
    return "0100007F:%04X" % port


def socket_inodes(pid):
    inodes = set()
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return inodes
    for fd in fds:
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def listens_as(port, pid):
    """The inode of the socket listening on 127.0.0.1:port when process pid itself holds it, else None."""
    address = loopback(port)
    inodes = [inode for local, inode in listening_sockets(("/proc/net/tcp",)) if local == address]
    if not inodes:
        return None
    held = socket_inodes(pid)
    for inode in inodes:
        if inode in held:
            return inode
    return None


def feed_hosts(path):
    """The quote feeds' host names, as the app will use them: the bundle's, with the environment's overrides."""
    try:
        with open(path, encoding="utf-8") as f:
            defaults = json.load(f)
    except (OSError, ValueError):
        defaults = {}
    if not isinstance(defaults, dict):
        defaults = {}
    hosts = []
    for key, var in (("quoteListHost", "TESSALY_QUOTE_LIST_HOST"), ("quoteSingleHost", "TESSALY_QUOTE_SINGLE_HOST"),
                     ("suggestHost", "TESSALY_SUGGEST_HOST"), ("marketListHost", "TESSALY_MARKET_LIST_HOST")):
        url = os.environ.get(var) or str(defaults.get(key, ""))
        try:
            host = urlsplit(url).hostname or ""
        except ValueError:
            host = ""
        if host and host not in hosts:
            hosts.append(host)
    return hosts


def page_address(web_port, secret):
    # The page opens already connected, the phone's screen scaled to the tab.
    # The password goes after the '#': the page reads it there, and a browser
    # never sends that part, so it reaches no server's log.
    return "http://127.0.0.1:%s/vnc.html?autoconnect=1&resize=scale#password=%s" % (web_port, secret)


def display_line(web_port, vnc_port, secret):
    return ("no display: served on 127.0.0.1 only; open %s in a browser (VNC viewer: 127.0.0.1:%s, password %s; "
            "from another machine: ssh -L %s:127.0.0.1:%s <this machine>)"
            % (page_address(web_port, secret), vnc_port, secret, web_port, web_port))


def listing(parts):
    if len(parts) == 1:
        return parts[0]
    return ", ".join(parts[:-1]) + " and " + parts[-1]


class Run:
    def __init__(self, argv):
        self.dry_run = False
        self.offline = False
        self.args = []
        for a in argv:
            if a == "--dry-run":
                self.dry_run = True
            elif a == "--offline":
                self.offline = True
            else:
                self.args.append(a)
        self.env = dict(os.environ)
        self.build_dir = self.env.get("TESSALY_BUILD_DIR") or "build"
        self.novnc_dir = self.env.get("TESSALY_NOVNC_DIR") or "/usr/share/novnc"
        # What the run started, in order; the app and the log's reader apart.
        self.children = []
        self.app = None
        self.filter = None
        self.app_pipe = None
        self.rundir = None
        # The loopback ports this run's servers were started on, and the
        # sockets it saw them listen on: the stop waits for these to close.
        self.served_ports = []
        self.own_sockets = set()
        self.lock = None
        # What ended the run, for its last line; set once the stop has begun.
        self.ending = None
        self.stopping = False
        self.run_mark = None

    # ---- signals and waits ----------------------------------------------------------
    def check(self):
        """Ends the start at the first signal that came; once the stop has begun, none does."""
        if received and not self.stopping:
            raise Interrupted()

    def pause(self, seconds, fds=()):
        """Waits up to the time given (None: for ever) for one of the files to be readable or a signal; returns those readable."""
        self.check()
        watched = [_wake_r] + list(fds)
        while True:
            try:
                ready, _, _ = select.select(watched, [], [], seconds)
                break
            except InterruptedError:
                continue
        if _wake_r in ready:
            try:
                while os.read(_wake_r, 256):
                    pass
            except (BlockingIOError, InterruptedError):
                pass
        self.check()
        return [fd for fd in ready if fd != _wake_r]

    # ---- children -------------------------------------------------------------------
    def spawn(self, argv, env=None, **kw):
        """Starts a command in a session of its own: a Ctrl+C in the terminal reaches this program only."""
        try:
            p = subprocess.Popen(argv, env=env or self.env, start_new_session=True, **kw)
        except OSError as e:
            raise Failed("could not start %s: %s" % (argv[0], e.strerror or e))
        return p

    def run_tool(self, argv, what):
        try:
            p = self.spawn(argv, stdin=subprocess.DEVNULL)
        except Failed:
            raise Failed(what)
        # Short: a signal waits for it to end.
        while p.poll() is None:
            try:
                p.wait(1)
            except subprocess.TimeoutExpired:
                pass
        if p.returncode != 0:
            raise Failed(what)
        self.check()

    @staticmethod
    def group_alive(pid):
        try:
            os.killpg(pid, 0)
            return True
        except ProcessLookupError:
            return False
        except PermissionError:
            return True

    def running(self, p):
        """Whether the child, or any of the group it leads, is still there."""
        return p.poll() is None or self.group_alive(p.pid)

    def signal_tree(self, sig, p):
        try:
            os.killpg(p.pid, sig)
        except OSError:
            pass
        # send_signal signals no number it has already reaped.
        try:
            p.send_signal(sig)
        except OSError:
            pass

    def gone_within(self, seconds, procs):
        deadline = time.monotonic() + seconds
        while True:
            if not any(self.running(p) for p in procs):
                return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.pause(min(0.02, left))

    def stop_procs(self, procs):
        # Each leads a process group of its own: what it started goes with it.
        if not procs:
            return
        for p in procs:
            self.signal_tree(signal.SIGTERM, p)
        if self.gone_within(4, procs):
            return
        for p in procs:
            self.signal_tree(signal.SIGKILL, p)
        self.gone_within(2, procs)

    def unnoted_children(self):
        """Children this program has no record of (none is expected; a stop leaves none the less)."""
        known = {p.pid for p in self.children}
        for p in (self.app, self.filter):
            if p is not None:
                known.add(p.pid)
        me = os.getpid()
        out = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in known:
                continue
            try:
                with open("/proc/%s/stat" % entry, "rb") as f:
                    stat = f.read().decode("ascii", "replace")
            except OSError:
                continue
            rest = stat[stat.rfind(")") + 2:].split()
            if len(rest) > 1 and rest[1] == str(me) and rest[0] != "Z":
                out.append(Unnoted(int(entry)))
        return out

    def marked_processes(self):
        """Whatever carries this run's mark in its environment, wherever it went."""
        if self.run_mark is None:
            return []
        wanted = self.run_mark.encode()
        me = os.getpid()
        out = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == me:
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if wanted in f.read().split(b"\0"):
                        out.append(int(entry))
            except OSError:
                continue
        return out

    def stop_marked(self):
        marked = self.marked_processes()
        if not marked:
            return
        for pid in marked:
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            self.pause(0.05)
            marked = self.marked_processes()
            if not marked:
                return
        for pid in marked:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def run_sockets(self):
        """The sockets that the run's processes listen on now."""
        pids = set(self.marked_processes())
        pids.update(p.pid for p in self.children)
        for p in (self.app, self.filter):
            if p is not None:
                pids.add(p.pid)
        held = set()
        for pid in pids:
            held |= socket_inodes(pid)
        return {inode for _, inode in listening_sockets() if inode in held}

    def still_listening(self, sockets, foreign):
        # Only the run's own listeners: those it saw, and any other on
        # 127.0.0.1 at the port a server of its was started on (one may bind
        # it as the stop begins). Another program's listener at the same port
        # of another address ([::1]:N), or one that took a port the run
        # lost, is not waited on.
        addresses = {loopback(port) for port in self.served_ports}
        for local, inode in listening_sockets():
            if inode in sockets or (local in addresses and inode not in foreign):
                return True
        return False

    def stop(self):
        self.stopping = True
        # This program's end of the app's log pipe: without it, the reader
        # goes on to the app's last line and ends, or ends at once if the app
        # never came.
        if self.app_pipe is not None:
            os.close(self.app_pipe)
            self.app_pipe = None
        sockets = self.own_sockets | self.run_sockets()
        addresses = {loopback(port) for port in self.served_ports}
        foreign = {inode for local, inode in listening_sockets(("/proc/net/tcp",))
                   if local in addresses and inode not in sockets}
        # The app first (it never sees its display go), with any child not
        # noted.
        first = ([self.app] if self.app is not None else []) + self.unnoted_children()
        self.stop_procs(first)
        # The log's reader ends with the app's last line.
        if self.filter is not None:
            self.gone_within(2, [self.filter])
            self.stop_procs([self.filter])
        self.stop_procs(list(reversed(self.children)))
        self.stop_marked()
        # A server told to go can be gone from the process table's view (its
        # first thread a zombie) while its last thread still closes its
        # files: the run ends once its listeners are closed, a few seconds at most.
        deadline = time.monotonic() + 5
        while self.still_listening(sockets, foreign) and time.monotonic() < deadline:
            self.pause(0.05)
        if self.rundir is not None:
            shutil.rmtree(self.rundir, ignore_errors=True)
        say("%s; everything the run started has stopped" % (self.ending or "stopped on an error"))

    # ---- the run --------------------------------------------------------------------
    def choices(self):
        env = self.env
        if env.get("TESSALY_SERVER"):
            if self.offline:
                raise Failed("--offline plays the quote feeds on the stand-in; unset TESSALY_SERVER to use it")
            self.server_choice = "maker's server %s (from TESSALY_SERVER)" % env["TESSALY_SERVER"]
            self.use_standin = False
        else:
            self.use_standin = True
            self.server_choice = "the development stand-in (tessaly-devserver --demo) on a free 127.0.0.1 port"
            if self.offline:
                self.server_choice += ", also playing the four quote feeds"
            else:
                self.server_choice += "; quote feeds from their public hosts"

        self.headless = False
        self.app_args = []
        if env.get("QT_QPA_PLATFORM"):
            self.display_choice = "platform %s (from QT_QPA_PLATFORM)" % env["QT_QPA_PLATFORM"]
        elif env.get("DISPLAY") or env.get("WAYLAND_DISPLAY"):
            self.display_choice = "desktop window on the current display"
        else:
            self.headless = True
            for tool in ("Xvfb", "x11vnc", "websockify", "xauth", "tail"):
                if shutil.which(tool, path=env.get("PATH")) is None:
                    raise Failed("no display and no %s: run 'bash scripts/setup.sh' first" % tool)
            if not os.path.isfile(os.path.join(self.novnc_dir, "vnc.html")):
                raise Failed("no display and no noVNC in %s: run 'bash scripts/setup.sh' first" % self.novnc_dir)

        self.hosts = []
        if self.offline:
            self.quote_choice = "quotes: served by the stand-in on this machine (--offline); nothing leaves the machine"
        else:
            bundle = env.get("TESSALY_BUNDLE") or "resources"
            self.hosts = feed_hosts(os.path.join(bundle, "endpoints.json"))
            self.quote_choice = ("quotes: from the public feeds (%s); without internet, holdings keep the last price the "
                                 "server's book or a quote gave them: 'bash scripts/run.sh --offline' serves the feeds "
                                 "locally" % ", ".join(self.hosts))

        if self.headless:
            self.vnc_port = free_port(int(env.get("TESSALY_VNC_PORT") or 5900))
            self.web_port = free_port(int(env.get("TESSALY_WEB_PORT") or 6080),
                                      () if self.vnc_port is None else (self.vnc_port,))
            if self.vnc_port is None or self.web_port is None:
                raise Failed("no free port on 127.0.0.1")

    def print_choices(self):
        say("server: %s" % self.server_choice)
        say(self.quote_choice)
        if self.headless:
            say("%s (<secret>: a password each run makes afresh)" % display_line(self.web_port, self.vnc_port, "<secret>"))
        else:
            say(self.display_choice)

    def start(self):
        env = self.env
        run_id = "%d.%s" % (os.getpid(), secrets.token_hex(6))
        self.run_mark = "TESSALY_RUN_ID=" + run_id
        env["TESSALY_RUN_ID"] = run_id

        self.rundir = tempfile.mkdtemp(prefix="tessaly-run.", dir=env.get("TMPDIR") or "/tmp")
        # Qt wants a private runtime folder; a session without one gets this run's.
        if not env.get("XDG_RUNTIME_DIR"):
            runtime = os.path.join(self.rundir, "runtime")
            os.mkdir(runtime, 0o700)
            env["XDG_RUNTIME_DIR"] = runtime

        # Two runs by one user share the stand-in's state (accounts, books,
        # messages) and the app's settings and database, as two phones of one
        # person share one book: a trade made in one shows in the other.
        # Each run holds a shared lock while it goes; one that finds another's tells.
        sharing = ""
        data_home = env.get("XDG_DATA_HOME") or os.path.join(env.get("HOME", ""), ".local/share")
        try:
            os.makedirs(data_home, exist_ok=True)
            self.lock = os.open(os.path.join(data_home, "tessaly-run.lock"), os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o666)
        except OSError:
            self.lock = None
        if self.lock is not None:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                sharing = ("another run of this user is going: the two share the stand-in's accounts and books and the "
                           "app's settings and database")
            try:
                fcntl.flock(self.lock, fcntl.LOCK_SH | fcntl.LOCK_NB)
            except OSError:
                pass

        parts = []
        if self.use_standin:
            parts.append("the stand-in")
        if self.headless:
            parts.append("a virtual display served to a browser tab and VNC viewers")
        parts.append("the app")
        say("starting %s" % listing(parts))
        self.check()

        # The log file is named by the time here, before the run moves to the market's clock.
        started = time.strftime("%Y%m%d-%H%M%S")
        # The stand-in keeps server time in Asia/Shanghai and the app sends its
        # synchronisation watermark in local time: both run on the market's clock.
        env["TZ"] = env.get("TZ") or "Asia/Shanghai"

        demo_line = ""
        if self.use_standin:
            demo_line = self.start_standin()
        if self.headless:
            self.start_display()

        # The app's log, all of it, in a file; its warnings and errors on the console.
        log_dir = os.path.join(self.build_dir, "logs")
        os.makedirs(log_dir, exist_ok=True)
        os.chmod(log_dir, 0o700)
        log_file = os.path.join(os.path.abspath(log_dir), "tessaly-%s-%d.log" % (started, os.getpid()))
        os.close(os.open(log_file, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600))
        # The pipe from the app to the reader is made before either starts:
        # each gets its end, and neither waits for the other to come.
        reader, self.app_pipe = os.pipe()
        try:
            self.filter = self.spawn([sys.executable, "-I", "-c", FILTER, log_file, " ".join(self.hosts)], stdin=reader)
        finally:
            os.close(reader)
        self.check()

        say("server: %s" % self.server_choice)
        if demo_line:
            say(demo_line)
        if sharing:
            say(sharing)
        say(self.quote_choice)
        say(self.display_choice)
        say("the app's log: %s (here: its warnings and errors only)" % log_file)

        app_env = dict(env)
        app_env["QT_MESSAGE_PATTERN"] = ("%{time yyyy-MM-dd hh:mm:ss.zzz} %{type} %{if-category}%{category}: %{endif}"
                                         "%{message}")
        self.app = self.spawn([os.path.join(self.build_dir, "tessaly")] + self.app_args + self.args, env=app_env,
                              stderr=self.app_pipe)
        os.close(self.app_pipe)
        self.app_pipe = None

    def start_standin(self):
        env = self.env
        exe = os.path.join(self.build_dir, "tessaly-devserver")
        if not os.access(exe, os.X_OK):
            raise Failed("no stand-in in %s: run 'bash scripts/build.sh' first" % self.build_dir)
        args = ["--demo", "--demo-phone", DEMO_PHONE, "--demo-password", DEMO_PASSWORD, "--port", "0"]
        if self.offline:
            args.append("--feeds")
        if env.get("TESSALY_DEVSERVER_STATE"):
            args += ["--state", env["TESSALY_DEVSERVER_STATE"]]
        log = os.path.join(self.rundir, "devserver.log")
        with open(log, "wb") as out:
            standin = self.spawn([exe] + args, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        self.children.append(standin)
        port = None
        header = None
        lines = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            exited = standin.poll() is not None
            try:
                with open(log, "rb") as f:
                    lines = f.read().decode("utf-8", "replace").split("\n")
            except OSError:
                lines = []
            if lines and lines[0].startswith("PORT ") and lines[0][5:].isdigit() and len(lines) > 1:
                port = int(lines[0][5:])
            header = next((i for i, line in enumerate(lines[:-1]) if line.startswith("demo account")), None)
            if port is not None and header is not None or exited:
                break
            self.pause(0.05)
        if port is None or header is None:
            show_file(log)
            raise Failed("the stand-in did not start")
        # It bound a port the kernel chose for it; still, only its own listener counts.
        self.served_ports.append(port)
        inode = listens_as(port, standin.pid)
        if inode is None:
            raise Failed("the stand-in's port %d is not its own" % port)
        self.own_sockets.add(inode)
        server = "http://127.0.0.1:%d" % port
        env["TESSALY_SERVER"] = server
        if self.offline:
            for var in ("TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST",
                        "TESSALY_MARKET_LIST_HOST"):
                env[var] = server
        state = ""
        for line in lines:
            if line.startswith("serving ") and "(state " in line:
                rest = line[line.index("(state ") + 7:]
                if rest.endswith(", quote feeds on)"):
                    state = rest[:-len(", quote feeds on)")]
                elif rest.endswith(")"):
                    state = rest[:-1]
                break
        demo_line = "demo account: phone %s password %s" % (DEMO_PHONE, DEMO_PASSWORD)
        words = lines[header].split(" ")
        if not (lines[header].startswith("demo account: phone ") and len(words) > 4 and words[3].isdigit()
                and words[4] == "password"):
            demo_line += (" (made on an earlier run and kept in %s; a password changed in the app stays changed)"
                          % (state or "its state file"))
        # Its console (verification codes, one line per request) shows here too.
        self.children.append(self.spawn(["tail", "-n", "+%d" % (header + 2), "-f", "--pid=%d" % standin.pid, log],
                                        stdin=subprocess.DEVNULL))
        self.server_choice = "the development stand-in on %s" % server
        if self.offline:
            self.server_choice += ", also playing the four quote feeds"
        self.check()
        return demo_line

    def start_display(self):
        env = self.env
        rundir = self.rundir
        # An X display that holds the phone's window standing (320x480) and
        # lying (480x320), the window at its top left corner, closed to other
        # local users by a cookie. The view's password (below) is made with it.
        cookie = secrets.token_hex(16)
        letters = string.ascii_letters + string.digits
        view_secret = "".join(secrets.choice(letters) for _ in range(8))
        if not cookie or not view_secret or cookie == view_secret:
            raise Failed("no secrets were made for the view")
        xauthority = os.path.join(rundir, "Xauthority")
        server_auth = os.path.join(rundir, "server-auth")
        env["XAUTHORITY"] = xauthority
        for path in (server_auth, xauthority):
            open(path, "wb").close()
        self.run_tool(["xauth", "-q", "-f", server_auth, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie],
                      "xauth could not write the display's cookie")
        # The display's number comes on a pipe, once the server takes connections.
        number_r, number_w = os.pipe()
        try:
            with open(os.path.join(rundir, "xvfb.log"), "wb") as out:
                xvfb = self.spawn(["Xvfb", "-displayfd", str(number_w), "-screen", "0", "480x480x24", "-nolisten", "tcp",
                                   "-auth", server_auth], stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, pass_fds=(number_w,))
        except Failed:
            os.close(number_r)
            raise
        finally:
            os.close(number_w)
        self.children.append(xvfb)
        said = b""
        try:
            deadline = time.monotonic() + 60
            while b"\n" not in said and time.monotonic() < deadline:
                if self.pause(max(0.0, deadline - time.monotonic()), [number_r]):
                    got = os.read(number_r, 64)
                    if not got:
                        break
                    said += got
        finally:
            os.close(number_r)
        display = "".join(c for c in said.decode("ascii", "replace") if c.isdigit())
        if not display:
            show_file(os.path.join(rundir, "xvfb.log"))
            raise Failed("the virtual X display did not start")
        self.run_tool(["xauth", "-q", "-f", xauthority, "add", ":" + display, "MIT-MAGIC-COOKIE-1", cookie],
                      "xauth could not write the display's cookie")
        env["DISPLAY"] = ":" + display
        env["QT_QPA_PLATFORM"] = "xcb"
        # Qt would centre the window; turned, it would then run off the display's edge.
        self.app_args = ["-qwindowgeometry", "+0+0"]

        # Browsers let any web page open a WebSocket to 127.0.0.1, and the web
        # proxy takes them all: the VNC server asks every viewer, the page and
        # the proxy's included, for this run's password. It reaches the server
        # in a file of this run's private folder, which the server removes once
        # read (not on its command line, which every user sees); VNC reads 8 characters.
        def start_vnc(port):
            fd = os.open(os.path.join(rundir, "vnc-password"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w") as f:
                f.write(view_secret + "\n")
            return self.spawn(["x11vnc", "-display", env["DISPLAY"], "-auth", xauthority, "-localhost", "-noipv6",
                               "-rfbport", str(port), "-forever", "-shared", "-passwdfile",
                               "rm:" + os.path.join(rundir, "vnc-password"), "-quiet", "-o",
                               os.path.join(rundir, "x11vnc.log")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def start_web(port):
            with open(os.path.join(rundir, "websockify.log"), "wb") as out:
                return self.spawn(["websockify", "--web", self.novnc_dir, "127.0.0.1:%d" % port,
                                   "127.0.0.1:%d" % self.vnc_port],
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

        vnc_port = self.serve_on("VNC server", start_vnc, self.vnc_port, os.path.join(rundir, "x11vnc.log"))
        # One that had to take another port may have taken the web port.
        if vnc_port != self.vnc_port:
            self.web_port = free_port(self.web_port, (vnc_port,))
        self.vnc_port = vnc_port
        self.web_port = self.serve_on("browser view", start_web, self.web_port or 0,
                                      os.path.join(rundir, "websockify.log"))
        self.display_choice = display_line(self.web_port, self.vnc_port, view_secret)

    def serve_on(self, what, starter, wanted, log):
        """Starts a server and makes sure that the listener on 127.0.0.1 is that very process.

        A port found free may be bound by another run before this one binds
        it, and then the other run would answer at the address printed here.
        On such a loss it tries other ports; it returns the port it owns."""
        for attempt in range(5):
            port = wanted if attempt == 0 else free_port(0)
            if port is None:
                continue
            self.served_ports.append(port)
            server = starter(port)
            self.children.append(server)
            deadline = time.monotonic() + 60
            while server.poll() is None and time.monotonic() < deadline:
                inode = listens_as(port, server.pid)
                if inode is not None:
                    self.own_sockets.add(inode)
                    return port
                self.pause(0.05)
            # It could not bind (the port went to someone else) or never got
            # there: the port is no longer this run's to wait on.
            self.check()
            self.stop_procs([server])
            self.children.remove(server)
            self.served_ports.remove(port)
        show_file(log)
        raise Failed("the %s could not get a port of its own on 127.0.0.1 (five tries); nothing was served" % what)

    def wait_for_app(self):
        try:
            watched = [os.pidfd_open(self.app.pid)]
        except (AttributeError, OSError):
            watched = []
        try:
            while self.app.poll() is None:
                self.pause(None if watched else 0.1, watched)
        finally:
            for fd in watched:
                os.close(fd)
        rc = self.app.returncode
        return 128 - rc if rc < 0 else rc

    def main(self):
        try:
            self.choices()
        except Failed as e:
            say(str(e), sys.stderr)
            return 1
        if self.dry_run:
            self.print_choices()
            return 0
        # Nothing has started yet: a signal that came so far ends it here.
        if received:
            return ENDINGS[received[0]][0]
        if not os.access(os.path.join(self.build_dir, "tessaly"), os.X_OK):
            say("no app in %s: run 'bash scripts/build.sh' first" % self.build_dir, sys.stderr)
            return 1
        code = 1
        try:
            self.start()
            rc = self.wait_for_app()
            # A signal that came while the app ended ends the run as a signal.
            self.check()
            self.ending = "the app exited with code %d" % rc
            code = rc
        except Interrupted:
            pass
        except Failed as e:
            say(str(e), sys.stderr)
        except Exception:
            import traceback
            traceback.print_exc()
        finally:
            if received and self.ending is None:
                code, self.ending = ENDINGS[received[0]]
            self.stop()
        return code


def main():
    # Paths are the project's: the build folder and the bundle are named from its top.
    os.chdir(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    code = Run(sys.argv[1:]).main()
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except (OSError, ValueError):
            pass
    os._exit(code)


class Unnoted:
    """A child of this program's that it has no record of: signalled and reaped by its number."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            try:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                self.returncode = 0
                return self.returncode
            if pid == self.pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def send_signal(self, sig):
        if self.poll() is None:
            os.kill(self.pid, sig)


if __name__ == "__main__":
    main()
