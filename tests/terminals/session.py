"""One terminal emulator on a virtual X display of its own, driven with xdotool.

The terminal runs an interactive bash whose start file waits until the window has been brought
to 80x25 cells, prints the marker screen and leaves a prompt. `yagi` on that shell's PATH is a
small wrapper that notes the program's process id and then becomes the program.
"""

import fcntl
import os
import random
import signal
import struct
import subprocess
import termios
import time

from PIL import ImageChops

import capture

SHELL_START = r"""
PS1='$ '
PROMPT_COMMAND=
HISTFILE=/dev/null
PATH="$TT_DIR/bin:$PATH"
echo $$ > "$TT_DIR/shell-pid"
{colorterm}
stty size > "$TT_DIR/size.new" && mv "$TT_DIR/size.new" "$TT_DIR/size"
while [ ! -e "$TT_DIR/go" ]; do
  sleep 0.1
  stty size > "$TT_DIR/size.new" && mv "$TT_DIR/size.new" "$TT_DIR/size"
done
printf '\033[0m\033[H\033[2J'
for c in $(seq 0 79); do printf '\033[4%dm ' $((c % 7 + 1)); done
printf '\033[0m\n'
for c in 0 1 2 3 4 5 6 7; do printf '\033[4%dm ' $c; done
for c in 0 1 2 3 4 5 6 7; do printf '\033[10%dm ' $c; done
printf '\033[0m\n'
printf 'Marker: this screen was here before the program started.\n'
printf 'Zeile 4 \033[31mrot\033[0m \033[34;47mblau auf grau\033[0m ende\n'
echo "$TERM ${{COLORTERM:-}}" > "$TT_DIR/term"
: > "$TT_DIR/ready"
"""

WRAPPER = """#!/bin/sh
echo $$ > "$TT_DIR/pid"
exec "{binary}"
"""


class Failure(Exception):
    pass


def start_display(work):
    """Starts Xvfb on a free display number; returns (process, display).

    The number is drawn at random from a wide range rather than taken as the lowest free one:
    a display that another case has just closed may still be taking its socket away.
    """
    log = open(os.path.join(work, "xvfb.log"), "w")
    for _ in range(20):
        number = random.SystemRandom().randrange(100, 1000)  # not the state forked workers share
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        display = ":%d" % number
        # -noreset: the server would start afresh when the check below leaves as its only
        # client, and a terminal connecting during that would find no display.
        proc = subprocess.Popen(
            ["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            stdout=log, stderr=log, start_new_session=True)
        deadline = time.time() + 10
        while proc.poll() is None and time.time() < deadline:
            if subprocess.run(["xdpyinfo"], env={"DISPLAY": display},
                              capture_output=True).returncode == 0:
                return proc, display
            time.sleep(0.1)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    raise Failure("Xvfb did not start")


def tty_size_of(pid):
    """The size of the terminal on the process's standard input, or None."""
    try:
        fd = os.open("/proc/%d/fd/0" % pid, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        rows, columns, _, _ = struct.unpack(
            "HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))
        return rows, columns
    except OSError:
        return None
    finally:
        os.close(fd)


class Session:
    def __init__(self, case, binary, work):
        self.case = case
        self.work = work
        self.procs = []
        self.window = None
        self.screen = None
        self.started = time.time()
        self.steps = open(os.path.join(work, "steps.txt"), "w")
        os.makedirs(os.path.join(work, "bin"), exist_ok=True)
        os.makedirs(os.path.join(work, "home"), exist_ok=True)
        os.chmod(work, 0o700)  # it is also the terminals' runtime folder
        wrapper = os.path.join(work, "bin", "yagi")
        with open(wrapper, "w") as f:
            f.write(WRAPPER.format(binary=binary))
        os.chmod(wrapper, 0o755)
        colorterm = ("export COLORTERM=truecolor" if case.mode == "24-bit" else "unset COLORTERM")
        self.start_file = os.path.join(work, "shell-start")
        with open(self.start_file, "w") as f:
            f.write(SHELL_START.format(colorterm=colorterm))

    def step(self, name):
        """Notes in steps.txt how far into the case a step has come."""
        self.steps.write("%7.2f s  %s\n" % (time.time() - self.started, name))
        self.steps.flush()

    # -- processes

    def start(self):
        xvfb, self.display = start_display(self.work)
        self.procs.append(xvfb)
        try:
            self.screen = capture.Screen(self.display)
        except capture.CaptureError as e:
            raise Failure(str(e))
        self.step("display")
        home = os.path.join(self.work, "home")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_RUNTIME_DIR": self.work,
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TT_DIR": self.work,
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
            "TMUX_TMPDIR": self.work,
        }
        env.update(self.case.terminal.env)
        locale = self.case.terminal.locale
        if locale:
            folder = os.path.join(self.work, "locale")
            name, charset = locale.split(".")
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["localedef", "-i", name, "-f", charset,
                            os.path.join(folder, locale)], check=True, capture_output=True)
            env["LOCPATH"] = folder
        shell = ["bash", "--noprofile", "--rcfile", self.start_file, "-i"]
        argv = self.case.terminal.command(home, shell)
        log = open(os.path.join(self.work, "terminal.log"), "w")
        self.procs.append(subprocess.Popen(argv, env=env, stdout=log, stderr=log,
                                           stdin=subprocess.DEVNULL, start_new_session=True))
        self.window = self._find_window()
        self.step("window")
        # No window manager runs: the pointer and the focus are put on the window.
        self.xdo("mousemove", "--window", self.window, "40", "40")
        self.xdo("windowfocus", "--sync", self.window, check=False)
        self._fit()
        self.step("80x25")
        open(os.path.join(self.work, "go"), "w").close()
        self.wait_file("ready", 10)

    def stop(self):
        self.step("stop")
        self.steps.close()
        if self.screen:
            self.screen.close()
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM if proc is self.procs[0] else signal.SIGKILL)
                except ProcessLookupError:
                    pass
            proc.wait()
        # The case's sshd (ssh and mosh) runs as a daemon that writes over its environment with
        # its process title: it is known by its pid file.
        try:
            with open(os.path.join(self.work, "ssh", "sshd.pid")) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        # A multiplexer's server leaves the terminal's process group; it and whatever else the
        # case started are known by the case's folder in their environment.
        mark = b"\0TT_DIR=" + self.work.encode() + b"\0"
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if mark in b"\0" + f.read() + b"\0":
                        os.kill(int(entry), signal.SIGKILL)
            except OSError:
                pass

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, capture_output=True,
                           text=True, timeout=20)
        if check and r.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def click_in(self):
        """A click of the first button on the window's last cell, where nothing stands."""
        g = self.geometry()
        if g:
            self.xdo("mousemove", "--window", self.window, str(g[2] - 4), str(g[3] - 4))
            self.xdo("click", "1")

    def _find_window(self):
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.procs[-1].poll() is not None:
                raise Failure("the terminal ended at start (status %d)" % self.procs[-1].returncode)
            out = self.xdo("search", "--onlyvisible", *self.case.terminal.window, check=False)
            best, area = None, 0
            for w in out.split():
                g = self.geometry(w)
                if g and g[2] * g[3] > area and g[2] > 100:
                    best, area = w, g[2] * g[3]
            if best:
                return best
            time.sleep(0.2)
        raise Failure("no terminal window appeared")

    def geometry(self, window=None):
        out = self.xdo("getwindowgeometry", window or self.window, check=False)
        pos = size = None
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Position:"):
                pos = [int(v) for v in line.split()[1].split(",")]
            if line.startswith("Geometry:"):
                size = [int(v) for v in line.split()[1].split("x")]
        if not pos or not size:
            return None
        return pos[0], pos[1], size[0], size[1]

    def tty_size(self):
        """The size the shell last noted, or None. A terminal that has not set its size yet
        (0 0: its window is still being laid out) has none."""
        try:
            with open(os.path.join(self.work, "size")) as f:
                rows, cols = (int(v) for v in f.read().split())
        except (OSError, ValueError):
            return None
        return (rows, cols) if rows > 0 and cols > 0 else None

    def wait_file(self, name, seconds):
        deadline = time.time() + seconds
        while not os.path.exists(os.path.join(self.work, name)):
            if time.time() > deadline:
                raise Failure("the shell in the terminal did not get to '%s'" % name)
            time.sleep(0.05)

    def shell_tty_size(self):
        """The size of the shell's terminal, as the shell would report it, or None."""
        try:
            with open(os.path.join(self.work, "shell-pid")) as f:
                return tty_size_of(int(f.read()))
        except (OSError, ValueError):
            return None

    def wait_shell_size(self, want, seconds):
        """Whether the shell's terminal takes the size within the given time."""
        deadline = time.time() + seconds
        while self.shell_tty_size() != want:
            if time.time() > deadline:
                return False
            time.sleep(0.05)
        return True

    def _fit(self):
        """Brings the terminal to 25 rows of 80 columns, resizing its window where needed."""
        deadline = time.time() + 20
        while self.tty_size() is None:
            if self.procs[-1].poll() is not None:
                raise Failure("the terminal ended at start (status %d)" % self.procs[-1].returncode)
            if time.time() > deadline:
                raise Failure("the shell in the terminal did not start")
            time.sleep(0.05)
        for _ in range(6):
            size = self.tty_size()
            if size is None:
                raise Failure("the terminal has set no size")
            if size == (25, 80):
                return
            x, y, w, h = self.geometry()
            rows, cols = size
            nw = w + round((80 - cols) * w / max(cols, 1))
            nh = h + round((25 - rows) * h / max(rows, 1))
            self.xdo("windowsize", self.window, str(nw), str(nh))
            # The shell notes its size ten times a second until it is let go: the terminal has
            # taken its window's new size when the size noted changes.
            deadline = time.time() + 5
            while self.tty_size() in (size, None) and time.time() < deadline:
                time.sleep(0.05)
        raise Failure("the terminal did not take 80x25 (it has %s)" % (self.tty_size(),))

    # -- keys

    def type(self, text):
        self.xdo("type", "--delay", "12", text)

    def key(self, *keys):
        self.xdo("key", "--delay", "12", *keys)

    # -- the program

    def program_pid(self):
        try:
            with open(os.path.join(self.work, "pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def program_alive(self, pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            return state != "Z"
        except OSError:
            return False

    def program_stopped(self, pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"
        except OSError:
            return False

    def kill_program(self):
        pid = self.program_pid()
        if pid is not None and self.program_alive(pid):
            os.kill(pid, signal.SIGKILL)

    # -- pictures

    def shot(self, name=None):
        if self.screen is None:
            raise Failure("no display")
        try:
            image = self.screen.picture()
        except capture.CaptureError as e:
            raise Failure("no screenshot: %s" % e)
        if name:
            self.save(image, name)
        return image

    def save(self, image, name):
        # The least compression: the pictures are looked at only where a check fails.
        image.save(os.path.join(self.work, name + ".png"), compress_level=1)

    # Uneven pauses between the frames, so that no blink period can keep hiding one phase. The
    # twelve frames span 3.6 s, as long as they did when a screenshot took 0.1 s itself: a
    # slow blink has as many periods to show both its phases as it had then.
    FRAME_PAUSES = [0.21, 0.33, 0.27, 0.41, 0.23, 0.37, 0.29, 0.47, 0.25, 0.39, 0.31, 0.0]

    def frames(self):
        images = []
        for pause in self.FRAME_PAUSES:
            images.append(self.shot())
            time.sleep(pause)
        return images

    def wait_for(self, predicate, seconds=6, interval=0.1, still=None):
        """Takes screenshots until predicate(image) holds; the last one and the result.

        With still (seconds), the wait also ends when the screen has not changed for that
        long: for a check known to fail in the terminal, whose screen would otherwise be
        waited for to the end of the time.
        """
        deadline = time.time() + seconds
        last, since = None, time.time()
        while True:
            image = self.shot()
            if predicate(image):
                return image, True
            now = time.time()
            if now > deadline:
                return image, False
            if still is not None:
                if last is None or ImageChops.difference(last, image).getbbox():
                    last, since = image, now
                elif now - since >= still:
                    return image, False
            time.sleep(interval)
