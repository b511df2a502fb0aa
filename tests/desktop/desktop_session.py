"""A real desktop for end-to-end tests: Xvfb with openbox, a session bus with
the accessibility bus, the virtual boards and the program, driven with real X
input through xdotool."""

import configparser
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

DEADLINE = 30.0  # seconds; generous, the machine may be loaded

DEPENDENCIES = ("Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# pyatspi comes with Debian's own Python.
PYTHON = "/usr/bin/python3"
ATSPI_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_tool.py")


class DesktopUnavailable(Exception):
    """The display or one of its parts could not be started."""


def wait_for(predicate, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def _read_line_from_fd(fd, what):
    data = b""
    end = time.monotonic() + DEADLINE
    while not data.endswith(b"\n"):
        if time.monotonic() > end:
            raise DesktopUnavailable("no answer from " + what)
        chunk = os.read(fd, 256)
        if not chunk:
            raise DesktopUnavailable(what + " ended before it was ready")
        data += chunk
    return data.decode().strip()


class VirtualBoard:
    """The virtual board behind one link, and what it has received."""

    def __init__(self, link, wire_path):
        self.link = link
        self.wire_path = wire_path

    def wire(self):
        with open(self.wire_path, "rb") as f:
            return f.read().decode("latin-1")

    def wait_wire(self, text, start=0):
        return wait_for(lambda: (lambda w: w if text in w else None)(self.wire()[start:]),
                        repr(text) + " on the wire of " + os.path.basename(self.link))

    def wire_after(self, start, marker):
        """The wire text after offset start, up to the marker line, once the
        marker has arrived: what an action sent, given a marker action after
        it (X input is handled in order)."""
        text = self.wait_wire(marker, start)
        return text[:text.index(marker)]


class DisplayRelay:
    """Carries the program's connection to the X server, so that a test can
    break it the way a remote display's line breaks: the program's writes
    fail at once while its reads see no end yet. Display numbers of our own
    are abstract sockets, the name X clients try first."""

    FIRST_NUMBER = 2000  # far above the numbers X servers pick for themselves

    def __init__(self, display):
        self.server = "/tmp/.X11-unix/X" + display.lstrip(":")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.display = self._listen()
        self.clients = []
        self.broken = False
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _listen(self):
        for number in range(self.FIRST_NUMBER + os.getpid() % 1000, 60000):
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
                continue
            try:
                self.listener.bind("\0/tmp/.X11-unix/X%d" % number)
            except OSError:
                continue
            self.listener.listen()
            return ":%d" % number
        raise DesktopUnavailable("no free display number for the relay")

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                server.connect(self.server)
            except OSError:
                client.close()
                server.close()
                continue
            with self.lock:
                self.clients.append((client, server))
            for source, target in ((client, server), (server, client)):
                threading.Thread(target=self._carry, args=(source, target), daemon=True).start()

    def _carry(self, source, target):
        # File descriptors go along with their bytes: shared-memory images
        # are passed that way.
        try:
            while True:
                data, fds, _, _ = socket.recv_fds(source, 65536, 16)
                if not data:
                    break
                try:
                    sent = socket.send_fds(target, [data], fds) if fds else 0
                    target.sendall(data[sent:])
                finally:
                    for fd in fds:
                        os.close(fd)
            with self.lock:
                if not self.broken:
                    target.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def break_line(self):
        """From now on the program's writes fail; what the display sends
        still reaches it."""
        with self.lock:
            self.broken = True
            for client, _ in self.clients:
                client.shutdown(socket.SHUT_RD)

    def close(self):
        self.listener.close()
        with self.lock:
            for pair in self.clients:
                for end in pair:
                    end.close()


class DesktopSession:
    """One display, window manager, session bus, board and program.

    build_dir holds app/vxb2710 and board/vxb2710-board."""

    def __init__(self, build_dir):
        self.build_dir = build_dir
        self.tmp = tempfile.mkdtemp(prefix="vxb-desktop-")
        self.processes = []
        self.logs = []
        self.env = {}
        self.program = None
        self.program_logs = []
        self.kept_output = None
        self.relay = None

    # Set-up ------------------------------------------------------------
    def start(self, program_args=(), extra_env=None):
        try:
            missing = [d for d in DEPENDENCIES if shutil.which(d) is None]
            if missing or not os.path.exists(BUS_LAUNCHER):
                raise DesktopUnavailable("missing " + ", ".join(missing or [BUS_LAUNCHER])
                                         + " (tools/install-deps.sh installs them)")
            self._start_environment()
            self._start_display()
            self._start_buses()
            self._start_window_manager()
            self.board = self.start_board("com1")
            self.start_program(program_args, extra_env)
        except BaseException:
            self.stop()
            raise

    def _start_environment(self):
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "run")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }

    def _log(self, name):
        # Kept open until the session ends: the child writes to its own copy.
        f = open(os.path.join(self.tmp, name + ".log"), "w")
        self.logs.append(f)
        return f

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, cwd=self.tmp, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset"],
                               pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                               stderr=self._log("xvfb"))
            os.close(write_fd)
            write_fd = -1
            number = _read_line_from_fd(read_fd, "Xvfb")
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self.xvfb = xvfb
        self.env["DISPLAY"] = ":" + number

    def _start_buses(self):
        read_fd, write_fd = os.pipe()
        try:
            self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                         "--print-address=" + str(write_fd)],
                        pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                        stderr=self._log("dbus"))
            os.close(write_fd)
            write_fd = -1
            self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line_from_fd(read_fd, "dbus-daemon")
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self._spawn([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                    stderr=self._log("atspi"))
        wait_for(lambda: self._bus_has("org.a11y.Bus"), "the accessibility bus")

    def _bus_has(self, name):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                                env=self.env, capture_output=True, text=True)
        return result.returncode == 0 and "true" in result.stdout

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=self._log("openbox"))
        wait_for(lambda: "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                 "the window manager")

    def start_board(self, name):
        """A virtual board behind the link tmp/name."""
        board = VirtualBoard(os.path.join(self.tmp, name), os.path.join(self.tmp, name + "-wire.txt"))
        process = self._spawn([os.path.join(self.build_dir, "board", "vxb2710-board"),
                               "--link", board.link, "--record", board.wire_path],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=self._log("board-" + name))
        _read_line_from_fd(process.stdout.fileno(), "the virtual board")
        return board

    def start_program(self, args=(), extra_env=None, relayed=False):
        """relayed: the program reaches the display through a DisplayRelay
        (self.relay), which the test can break."""
        env = dict(self.env)
        env.update({"VXB2710_COM1": self.board.link, "QT_QPA_PLATFORM": "xcb",
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
        env.update(extra_env or {})
        if relayed:
            self.relay = DisplayRelay(self.env["DISPLAY"])
            env["DISPLAY"] = self.relay.display
        log = os.path.join(self.tmp, "program-%d.log" % (len(self.program_logs) + 1))
        self.program_logs.append(log)
        with open(log, "w") as f:
            self.program = subprocess.Popen([os.path.join(self.build_dir, "app", "vxb2710"), *args],
                                            env=env, cwd=self.tmp, start_new_session=True,
                                            stdout=f, stderr=subprocess.STDOUT)
        self.main_window = self.wait_window("Control Panel - VXB2710")
        self.wait_active(self.main_window)

    def program_output(self):
        """What each run of the program wrote to its standard output and
        error, and how it ended; kept when the session's folder goes."""
        if self.kept_output is not None:
            return self.kept_output
        parts = []
        for number, log in enumerate(self.program_logs, 1):
            with open(log, errors="replace") as f:
                parts.append("--- run %d\n%s" % (number, f.read()))
        if self.program is not None:
            status = self.program.poll()
            ending = "is still running" if status is None else "ended with status %d" % status
            parts.append("--- the last run " + ending)
        return "\n".join(parts) if parts else "--- the program was not started"

    def wait_program_end(self):
        """The program's exit status, once it has ended."""
        try:
            return self.program.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end (hangs?)")

    def stop_display(self):
        """Ends the X server, as when a remote display goes away."""
        self.xvfb.terminate()
        self.xvfb.wait(timeout=DEADLINE)

    def _settings_path(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], "Local AppWizard-Generated Applications", "VXB2710.conf")

    def settings(self):
        """The program's settings file, by section and entry."""
        path = self._settings_path()
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(path)
        return {name: dict(parser[name]) for name in parser.sections()}

    def write_settings(self, sections):
        path = self._settings_path()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read_dict(sections)
        with open(path, "w") as f:
            parser.write(f, space_around_delimiters=False)

    def stop(self):
        self.kept_output = self.program_output()
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.relay:
            self.relay.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for process in self.processes:
            for stream in (process.stdin, process.stdout):
                if stream:
                    stream.close()
        for f in self.logs:
            f.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # X input and windows -------------------------------------------------
    def x(self, args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            raise AssertionError(" ".join(args) + " failed: " + result.stderr)
        return result.stdout

    def windows(self, title):
        out = self.x(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"], check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title):
        return wait_for(lambda: (self.windows(title) or [None])[0], "the window " + title)

    def active_window(self):
        out = self.x(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out else None

    def wait_active(self, window):
        wait_for(lambda: self.active_window() == window, "window %d to be active" % window)

    def geometry(self, window):
        """x, y, width, height of the window's client area on the screen."""
        values = dict(line.split("=", 1) for line in
                      self.x(["xdotool", "getwindowgeometry", "--shell", str(window)]).split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def activate(self, window):
        self.x(["xdotool", "windowactivate", "--sync", str(window)])
        self.wait_active(window)

    def key(self, *keys):
        self.x(["xdotool", "key", "--clearmodifiers", *keys])

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "20", text])

    def click(self, x, y, button=1):
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])

    def move(self, x, y):
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y)])

    # Accessibility -------------------------------------------------------
    def atspi(self, *args):
        result = subprocess.run([PYTHON, ATSPI_TOOL, *args], env=self.env, capture_output=True, text=True,
                                timeout=DEADLINE)
        if result.returncode != 0:
            raise AssertionError("atspi_tool.py %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def centre_of(self, name):
        x, y, w, h = (int(v) for v in self.atspi("extents", name).split())
        return x + w // 2, y + h // 2
