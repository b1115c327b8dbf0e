#!/usr/bin/env python3
"""The large-pack measures in the real application: a window under a virtual display (Xvfb),
driven with xdotool as a person would, its frames read from the application's frame log
(WORDPACKS_FRAME_LOG) and its log lines timed as they arrive on its standard error.

    window.py install BUILD MB        installs a pack archive of about MB megabytes served by the
                                      pack web service on 127.0.0.1: "Check for packs", then
                                      "Install" on its row, until the pack folder is installed;
                                      then curl -o and unzip of the same archive from the same
                                      service. Prints window_ms, curl_unzip_ms, longest_frame_ms,
                                      frames, archive_mb.
    window.py open BUILD WORDS DATA   opens the generated pack of WORDS words in DATA (made by
                                      wp_large_bench generate) from the start screen ("Open", the
                                      working copy made anew), then shows the word browser's list
                                      of the letter "a" and leaves the window idle. Prints open_ms,
                                      open_longest_frame_ms, rss_mb and rss_own_mb after the open
                                      (own: without the OpenGL driver's mappings), database_mb,
                                      letter_click_to_drawn_ms, letter_longest_frame_ms,
                                      list_frame_ms (median drawn frame while the list scrolls),
                                      list_longest_scroll_frame_ms, list_idle_cpu_pct.

Every figure is a "<name> <value>" line; a step that did not happen within its time limit prints
"<name> -" and a line on standard error saying which step, and the later steps are skipped.

The clicks follow the screens' layout in a 1280 x 800 window at the top left of the display; the
points are named in POINTS below (WP_BENCH_POINT_<NAME>=X,Y overrides one). A click that misses
shows as a step that never ends, never as a figure. Needs Xvfb and xdotool; curl and unzip for the
installation's baseline.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

POINTS = {
    "CHECK_FOR_PACKS": (1099, 180),  # start screen: the refresh control of the remote list
    "INSTALL_FIRST_ROW": (1095, 327),  # start screen: "Install" on the first remote row
    "OPEN": (325, 367),  # start screen: the load button under the installed packs
    "BROWSER_TAB": (385, 28),  # pack scene: the word browser's tab
    "LETTER_A": (104, 218),  # word browser, by letter: the first letter
    "LIST_AREA": (204, 550),  # word browser: the list of the letter's words
}

# Log lines that end the steps (the application's own texts).
LIST_ARRIVED = "the pack list arrived"
PACK_INSTALLED = "Pack folder installed: "
PACK_OPENED = " is loaded; opening its scene."

WIDTH, HEIGHT = 1280, 800


def point(name):
    override = os.environ.get("WP_BENCH_POINT_" + name)
    if override:
        x, y = override.split(",")
        return int(x), int(y)
    return POINTS[name]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fail(step):
    print(f"window.py: {step} did not happen in time", file=sys.stderr)


class Display:
    """An Xvfb display of its own for the run."""

    def __init__(self):
        self.number = None
        for number in range(int(os.environ.get("WP_XVFB_DISPLAY", "91")), 200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten",
                                          "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    self.number = number
                    return
                if self.proc.poll() is not None:
                    break
                time.sleep(0.1)
            self.proc.kill()
            self.proc.wait()
        raise RuntimeError("no display could be started")

    @property
    def name(self):
        return f":{self.number}"

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class App:
    """The application in a window; its standard error lines are kept with their arrival times."""

    def __init__(self, build, data, display, extra_env=None):
        self.frame_log = os.path.join(data, "frames.log")
        self.env = dict(os.environ, DISPLAY=display.name, WORDPACKS_FRAME_LOG=self.frame_log, SDL_AUDIODRIVER="dummy")
        self.env.update(extra_env or {})
        self.lines = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen([os.path.join(build, "app", "wordpacks"), "--data-dir", data, "--config-dir", data,
                                      "--cache-dir", os.path.join(data, ".cache")], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.display = display

    def _read(self):
        for line in self.proc.stderr:
            now = time.monotonic()
            with self.lock:
                self.lines.append((now, line.rstrip("\n")))

    def wait_line(self, text, after, timeout):
        """The arrival time of the first line holding text that came after the time given."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.proc.poll() is None:
            with self.lock:
                for when, line in self.lines:
                    if when >= after and text in line:
                        return when
            time.sleep(0.005)
        with self.lock:
            for when, line in self.lines:
                if when >= after and text in line:
                    return when
        return None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def place_window(self):
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "wordpacks"], env=self.env, check=True,
                                capture_output=True, text=True, timeout=30).stdout.split()[0]
        self.xdotool("windowmove", window, "0", "0")
        self.xdotool("windowsize", window, str(WIDTH), str(HEIGHT))

    def click(self, name):
        """Moves the pointer there, lets the hover settle, then clicks; returns the time of the click."""
        x, y = point(name)
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        when = time.monotonic()
        self.xdotool("click", "1")
        return when

    def frames(self, start, end):
        """(start, ms, drew, input) of the frames that began within [start, end]."""
        out = []
        try:
            with open(self.frame_log) as log:
                for line in log:
                    parts = line.split()
                    if len(parts) != 4:
                        continue
                    begin = float(parts[0])
                    if start <= begin <= end:
                        out.append((begin, float(parts[1]), parts[2] == "1", parts[3] == "1"))
        except FileNotFoundError:
            pass
        return out

    def settle(self, after, quiet=1.0, limit=600.0, long_ms=50.0, still=5):
        """Waits, counting from `after`, until the window has come to rest: the loop runs again (a
        frame ended within the last 0.3 s; an idle window still steps every 100 ms) and either no
        frame longer than long_ms ended in the last `quiet` seconds, or the last `still` frames drew
        nothing (a window whose every frame is slow, with nothing left to show). False at the limit."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline and self.proc.poll() is None:
            time.sleep(0.1)
            frames = self.frames(after, float("inf"))
            if not frames:
                continue
            now = time.monotonic()
            if now - (frames[-1][0] + frames[-1][1] / 1000) > 0.3:
                continue  # a frame is running
            last_long = max((f[0] + f[1] / 1000 for f in frames if f[1] > long_ms), default=frames[0][0])
            if now - last_long >= quiet:
                return True
            if len(frames) > still and any(f[2] for f in frames) and not any(f[2] for f in frames[-still:]):
                return True
        return False

    def shot(self, name):
        """With WP_BENCH_SHOTS=DIR, what the display shows goes to DIR/name.png (to see where the
        clicks land when a layout changed); needs ffmpeg."""
        folder = os.environ.get("WP_BENCH_SHOTS")
        if folder and shutil.which("ffmpeg"):
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", f"{WIDTH}x{HEIGHT}",
                            "-i", self.display.name + "+0,0", "-frames:v", "1", os.path.join(folder, name + ".png")],
                           env=self.env, check=False)

    def ticks(self):
        with open(f"/proc/{self.proc.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def idle_cpu_pct(self, seconds=10.0):
        hz = os.sysconf("SC_CLK_TCK")
        before = self.ticks()
        time.sleep(seconds)
        return 100.0 * (self.ticks() - before) / hz / seconds

    def rss_mb(self, own=False):
        kb = 0
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    kb = int(line.split()[1])
        if own:
            driver = False
            with open(f"/proc/{self.proc.pid}/smaps") as smaps:
                for line in smaps:
                    head = line.split()
                    if head and "-" in head[0] and len(head) >= 5 and all(c in "0123456789abcdef-" for c in head[0]):
                        path = head[5] if len(head) > 5 else ""
                        driver = any(lib in path for lib in ("libLLVM", "_dri.so", "libGL", "libgallium", "libglapi"))
                    elif head and head[0] == "Rss:" and driver:
                        kb -= int(head[1])
        return kb / 1024.0

    def quit(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)  # the window's close: the loop ends, the log closes
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def longest(frames):
    return max((f[1] for f in frames), default=0.0)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0.0


def show(name, value, digits=1):
    print(f"{name} {value:.{digits}f}" if value is not None else f"{name} -", flush=True)


def measure_install(build, megabytes, scratch, display):
    serve = os.path.join(scratch, "served")
    os.makedirs(serve, exist_ok=True)
    subprocess.run([os.path.join(build, "bench", "large", "wp_large_bench"), "archive", str(megabytes), serve],
                   check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(serve, "big.zip")
    credential = os.urandom(18).hex()
    port = free_port()
    address = f"http://127.0.0.1:{port}"
    server = subprocess.Popen([os.path.join(build, "tools", "server", "wordpacks-server"), "--host", "127.0.0.1",
                               "--port", str(port), "--root", serve],
                              env=dict(os.environ, WORDPACKS_SERVER_CREDENTIAL=credential),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        time.sleep(0.5)
        data = os.path.join(scratch, "app")
        os.makedirs(data, exist_ok=True)
        app = App(build, data, display, {"WORDPACKS_CONTENTAPICLIENT_BASEADDRESS": address,
                                         "WORDPACKS_CONTENTAPICLIENT_CREDENTIAL": credential})
        app.place_window()
        time.sleep(1.5)
        app.shot("start")
        asked = app.click("CHECK_FOR_PACKS")
        if app.wait_line(LIST_ARRIVED, asked, 30) is None:
            return fail("the pack list (the click on \"Check for packs\")")
        time.sleep(1.0)
        app.shot("remote-list")
        start = app.click("INSTALL_FIRST_ROW")
        end = app.wait_line(PACK_INSTALLED, start, 900)
        if end is None:
            return fail("the installation (the click on \"Install\")")
        # The frame that installed ends just after its log line.
        app.settle(end, quiet=0.5, limit=30)
        frames = app.frames(start, end)
        app.quit()
        show("window_ms", (end - start) * 1000)
        show("longest_frame_ms", longest(frames))
        print(f"frames {len(frames)}")
        show("archive_mb", os.path.getsize(archive) / (1 << 20))

        # The baseline: the same archive from the same service, written and unpacked by the tools.
        target = os.path.join(scratch, "curl-unzip")
        copy = os.path.join(scratch, "curl.zip")
        # The credential goes to curl in a file of the run's own, never on a command line.
        header = os.path.join(scratch, "header")
        with open(os.open(header, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as out:
            out.write(f"Authorization: Bearer {credential}\n")
        began = time.monotonic()
        subprocess.run(["curl", "-s", "-f", "-o", copy, "-H", f"@{header}", f"{address}/packs/big"], check=True)
        subprocess.run(["unzip", "-q", "-o", copy, "-d", target], check=True)
        show("curl_unzip_ms", (time.monotonic() - began) * 1000)
    finally:
        if app:
            app.quit()
        server.terminate()
        server.wait()
    return True


def measure_open(build, words, packs, scratch, display):
    folder = f"pack_Large{words}_1"
    database = os.path.join(packs, folder, "database", folder + ".db")
    data = os.path.join(scratch, "app")
    os.makedirs(data, exist_ok=True)
    # The pack folder as an installation leaves it; no working copy yet.
    os.symlink(os.path.join(packs, folder), os.path.join(data, folder))
    subprocess.run([os.path.join(build, "bench", "large", "wp_large_bench"), "installed", str(words), data], check=True)
    show("database_mb", os.path.getsize(database) / (1 << 20))
    with open(database, "rb") as warm:  # as the plain scan, from a warm page cache
        while warm.read(1 << 24):
            pass
    app = App(build, data, display)
    try:
        app.place_window()
        time.sleep(2.0)
        app.shot("installed")
        start = app.click("OPEN")
        end = app.wait_line(PACK_OPENED, start, 900)
        if end is None:
            return fail("the open (the click on \"Open\")")
        # The frame that logged the ready line writes its own line once it has ended.
        app.settle(end, quiet=1.0, limit=120)
        frames = app.frames(start, end)
        show("open_ms", (end - start) * 1000)
        show("open_longest_frame_ms", longest(frames))
        show("rss_mb", app.rss_mb())
        show("rss_own_mb", app.rss_mb(own=True))

        # The word browser, then the letter "a".
        app.shot("pack-scene")
        app.click("BROWSER_TAB")
        if not app.settle(time.monotonic(), quiet=1.0, limit=900):
            return fail("the word browser (the click on its tab)")
        app.shot("word-browser")
        clicked = app.click("LETTER_A")
        limit = float(os.environ.get("WP_BENCH_LIST_LIMIT_S", "600"))
        if not app.settle(clicked, quiet=1.5, limit=limit):
            show("letter_click_to_drawn_ms", None)
            return fail(f"the letter's list within {limit:.0f} s (the click on the letter)")
        after = app.frames(clicked, float("inf"))
        if not after:
            return fail("a frame after the letter's click")
        # Drawn: the last frame that drew before the window came to rest.
        slowest = max(after, key=lambda f: f[1])
        drawn = [f for f in after if f[2]][-1] if any(f[2] for f in after) else slowest
        app.shot("letter-list")
        show("letter_click_to_drawn_ms", (drawn[0] + drawn[1] / 1000 - clicked) * 1000)
        show("letter_longest_frame_ms", slowest[1])

        show("list_idle_cpu_pct", app.idle_cpu_pct(), 2)

        # A frame with the list shown: the wheel scrolls it, one step every 100 ms.
        x, y = point("LIST_AREA")
        app.xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        began = time.monotonic()
        for _ in range(30):
            app.xdotool("click", "5")
            time.sleep(0.1)
        app.settle(began, quiet=0.5, limit=600)
        scrolled = [f for f in app.frames(began, time.monotonic()) if f[2]]
        show("list_frame_ms", median([f[1] for f in scrolled]) if scrolled else None)
        show("list_longest_scroll_frame_ms", longest(scrolled) if scrolled else None)
        print(f"list_scroll_frames_drawn {len(scrolled)}")
    finally:
        app.quit()
    return True


def main():
    args = sys.argv[1:]
    if len(args) < 3 or args[0] not in ("install", "open") or (args[0] == "open" and len(args) != 4):
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"window.py: needs {tool}", file=sys.stderr)
            return 1
    build = os.path.abspath(args[1])
    scratch = tempfile.mkdtemp(prefix="wp-window-", dir=os.environ.get("WP_BENCH_SCRATCH"))
    display = Display()
    try:
        if args[0] == "install":
            ok = measure_install(build, int(args[2]), scratch, display)
        else:
            ok = measure_open(build, int(args[2]), os.path.abspath(args[3]), scratch, display)
    finally:
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
