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
                                      letter_click_wait_ms, list_frame_ms (median drawn frame while
                                      the list scrolls), list_longest_scroll_frame_ms,
                                      list_idle_cpu_pct. Then the Edit tab's word editor
                                      (edit_tab_click_to_drawn_ms): another letter chosen in its
                                      letter drop-down, then "A" (editor_letter_click_to_drawn_ms),
                                      a click on a row of that list (editor_row_click_ms), then
                                      "Change picture", which opens the file dialog in the home
                                      folder, made for the run with dialog_files tiny pictures
                                      (file_dialog_open_ms), and a click on a file row
                                      (file_dialog_click_ms). These four are repeated: the median
                                      is shown, with the longest frame of the repeats
                                      (editor_letter_longest_frame_ms, editor_row_longest_frame_ms,
                                      file_dialog_open_longest_frame_ms,
                                      file_dialog_click_longest_frame_ms) and the median wait
                                      (editor_letter_click_wait_ms, editor_row_click_wait_ms,
                                      file_dialog_open_wait_ms, file_dialog_click_wait_ms).

A timed click counts from the moment it is sent to the end of the last frame that drew before
the window came to rest; its wait is the part before the loop began the frame that handled it.

Every figure is a "<name> <value>" line; a step that did not happen prints "<name> -" for its
figures and a line on standard error saying which step, and the later steps are skipped.

The clicks follow the screens' layout in a 1280 x 800 window at the top left of the display; the
points are named in POINTS below (WP_BENCH_POINT_<NAME>=X,Y overrides one). Each timed click is
checked on the display's pixels (read through Xlib) in the boxes of BOXES below
(WP_BENCH_BOX_<NAME>=X,Y,W,H overrides one): what the click is for must show there, else the step
did not happen. A click that misses shows as a step that did not happen, never as a figure. Needs
Xvfb and xdotool; curl and unzip for the installation's baseline.
"""

import ctypes
import ctypes.util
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
    "EDIT_TAB": (720, 28),  # pack scene: the editors' tab (opens on the word editor)
    "LETTER_DROPDOWN": (194, 202),  # word editor: the letter drop-down, closed
    "LETTER_OPTION_A": (110, 253),  # word editor, drop-down open: its first option, "A"
    "LETTER_OPTION_B": (110, 293),  # word editor, drop-down open: its second option, "B"
    "EDITOR_ROW": (194, 265),  # word editor: the first row of the letter's list
    "CHANGE_PICTURE": (536, 591),  # word editor, a word chosen: "Change picture"
    "FILE_ROW": (700, 230),  # file dialog: the first file row
}
# The rows under EDITOR_ROW and FILE_ROW, one every so many pixels.
EDITOR_ROW_PITCH = 44
FILE_ROW_PITCH = 36

# Where a click's effect shows, as (x, y, width, height) on the display: the timed clicks compare
# these before and after (see timed_click).
BOXES = {
    "BROWSER_TILE_A": (42, 150, 124, 144),  # word browser: the letter tile under LETTER_A
    "BROWSER_LIST": (40, 378, 314, 388),  # word browser: the rows of the letter's list
    "EDITOR_LETTER": (52, 186, 200, 32),  # word editor: the letter shown in the closed drop-down
    "EDITOR_OPTIONS": (52, 236, 268, 266),  # word editor: the options of the open drop-down
    "EDITOR_LIST_FOOT": (48, 512, 278, 188),  # word editor: the list's rows below the open drop-down
    "EDITOR_WORD_NAME": (408, 184, 576, 36),  # word editor: the chosen word's name field
    "DIALOG_TITLE": (196, 96, 888, 56),  # file dialog: its title over the editor
    "DIALOG_FILE_NAME": (218, 646, 288, 36),  # file dialog: the name field of the chosen file
}

# Log lines that end the steps (the application's own texts).
LIST_ARRIVED = "the pack list arrived"
PACK_INSTALLED = "Pack folder installed: "
PACK_OPENED = " is loaded; opening its scene."

WIDTH, HEIGHT = 1280, 800
# The pictures in the folder the file dialog opens on.
DIALOG_FILES = 10000
# How often each click of the editor and the dialog is timed (a click waits up to a frame for the
# loop, so one alone says little): the letter "A" (each after another letter), the dialog's open
# (each after Escape), a word row and a file row (each a new one). Their median is shown.
LETTER_REPEATS = 5
DIALOG_REPEATS = 5
CLICK_REPEATS = 9


def point(name):
    override = os.environ.get("WP_BENCH_POINT_" + name)
    if override:
        x, y = override.split(",")
        return int(x), int(y)
    return POINTS[name]


def box(name):
    override = os.environ.get("WP_BENCH_BOX_" + name)
    if override:
        return tuple(int(v) for v in override.split(","))
    return BOXES[name]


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


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, up to the fields read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Pixels:
    """The display through Xlib (libX11, which the application's own window library needs anyway):
    what it shows in a box, as raw bytes for comparing one moment with another, and a click sent
    through the XTest extension (libXtst, which xdotool needs), so that the time of a click is the
    moment it was sent and not that of a tool started for it (xdotool takes 3 to 30 ms)."""

    ALL_PLANES = (1 << 64) - 1
    Z_PIXMAP = 2

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11 = x11
        self.xtst = xtst
        self.connection = x11.XOpenDisplay(display.name.encode())
        if not self.connection:
            raise RuntimeError(f"cannot read the display {display.name}")
        self.root = x11.XDefaultRootWindow(self.connection)

    def grab(self, name):
        x, y, width, height = box(name)
        image = self.x11.XGetImage(self.connection, self.root, x, y, width, height, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise RuntimeError(f"cannot read the box {name}")
        try:
            return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        finally:
            self.x11.XDestroyImage(image)

    def click(self):
        """Presses and releases the first button where the pointer is; returns the time it was sent."""
        when = time.monotonic()
        self.xtst.XTestFakeButtonEvent(self.connection, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.connection, 1, 0, 0)
        self.x11.XFlush(self.connection)
        return when

    def close(self):
        self.x11.XCloseDisplay(self.connection)


class App:
    """The application in a window; its standard error lines are kept with their arrival times."""

    def __init__(self, build, data, display, extra_env=None, home=None):
        self.frame_log = os.path.join(data, "frames.log")
        self.env = dict(os.environ, DISPLAY=display.name, WORDPACKS_FRAME_LOG=self.frame_log, SDL_AUDIODRIVER="dummy")
        self.env.update(extra_env or {})
        # With a home folder of the run's own (where the file dialog opens), the caches and settings
        # of the libraries (the GL driver's shaders, the fonts) stay where they were.
        self.home = home
        if home:
            real = os.path.expanduser("~")
            for name, default in (("XDG_CACHE_HOME", ".cache"), ("XDG_CONFIG_HOME", ".config"),
                                  ("XDG_DATA_HOME", ".local/share")):
                self.env.setdefault(name, os.path.join(real, default))
            self.env["HOME"] = home
        self.lines = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen([os.path.join(build, "app", "wordpacks"), "--data-dir", data, "--config-dir", data,
                                      "--cache-dir", os.path.join(data, ".cache")], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.display = display
        self.pixels = Pixels(display)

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

    def hover(self, name, down=0):
        """Moves the pointer there (`down` pixels lower) and lets the hover settle. It always arrives
        from two pixels aside, even when it was there already: a click then comes 0.3 s after the
        pointer moved, as a person's does, while the loop runs its frames (it waits for events only
        after half a second without any)."""
        x, y = point(name)
        self.xdotool("mousemove", str(x - 2), str(y + down))
        self.xdotool("mousemove", str(x), str(y + down))
        time.sleep(0.3)

    def press(self):
        """Clicks where the pointer is; returns the time of the click."""
        return self.pixels.click()

    def click(self, name):
        """Moves the pointer there, lets the hover settle, then clicks; returns the time of the click."""
        self.hover(name)
        return self.press()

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
        if self.pixels:
            self.pixels.close()
            self.pixels = None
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


def timed_click(app, name, step, changed=(), kept=(), same=None, quiet=1.0, limit=900.0, down=0):
    """Clicks the point `name`, waits until the window has come to rest and returns the click's
    (click_to_drawn_ms, longest_frame_ms, wait_ms): drawn is the end of the last frame that drew
    before the rest, wait the time until the loop began the frame that handled the click. The click must do what it is for: every box named in `changed` shows something else than
    just before the click (the pointer already over the point, its hover drawn), every box named in
    `kept` shows the same as then, and every box of `same` ({name: bytes read earlier}) shows just
    what it showed when it was read. Otherwise, or when the window did not come to rest within
    `limit` seconds, None and a line saying which step. `down` moves the point down by that many
    pixels (the next rows of a list). WP_BENCH_TRACE=1 prints the frames after each click on
    standard error."""
    app.hover(name, down)
    before = {b: app.pixels.grab(b) for b in (*changed, *kept)}
    clicked = app.press()
    if not app.settle(clicked, quiet=quiet, limit=limit):
        fail(f"{step} within {limit:.0f} s")
        return None
    faults = [f"{b} unchanged" for b in changed if app.pixels.grab(b) == before[b]]
    faults += [f"{b} changed" for b in kept if app.pixels.grab(b) != before[b]]
    faults += [f"{b} not as expected" for b, shown in (same or {}).items() if app.pixels.grab(b) != shown]
    if faults:
        print(f"window.py: {step} did not happen: {'; '.join(faults)}", file=sys.stderr)
        return None
    after = app.frames(clicked, float("inf"))
    if os.environ.get("WP_BENCH_TRACE") == "1":
        for begin, ms, drew, handled in after:
            if drew or handled or ms > 5:
                print(f"window.py: {name} +{(begin - clicked) * 1000:.1f} ms: {ms:.1f} ms drew={int(drew)} "
                      f"input={int(handled)}", file=sys.stderr)
    drawn = [f for f in after if f[2]]
    handled = [f for f in after if f[3]]
    if not drawn or not handled:
        fail(f"a drawn frame after {step}")
        return None
    return ((drawn[-1][0] + drawn[-1][1] / 1000 - clicked) * 1000, longest(after),
            (handled[0][0] - clicked) * 1000)


def show_click(names, measured):
    """Prints the figures of a timed click, "-" for each when it did not happen."""
    for name, value in zip(names, measured or (None,) * len(names)):
        show(name, value)
    return measured is not None


def repeat(click, times):
    """The measures of click(0), click(1), ...; none at all once one did not happen."""
    measures = []
    for i in range(times):
        measured = click(i)
        if measured is None:
            return []
        measures.append(measured)
    return measures


def show_clicks(names, measures):
    """Prints the median click-to-drawn, the longest frame and the median wait of repeated clicks,
    "-" for each when any of them did not happen."""
    if not measures:
        return show_click(names, None)
    return show_click(names, (median([m[0] for m in measures]), max(m[1] for m in measures),
                              median([m[2] for m in measures])))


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
    home = os.path.join(scratch, "home")
    subprocess.run([os.path.join(build, "bench", "large", "wp_large_bench"), "files", str(DIALOG_FILES), home],
                   check=True, stdout=subprocess.DEVNULL)
    app = App(build, data, display, home=home)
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
        limit = float(os.environ.get("WP_BENCH_LIST_LIMIT_S", "600"))
        letter = timed_click(app, "LETTER_A", "the letter's list (the click on the letter)",
                             changed=("BROWSER_TILE_A", "BROWSER_LIST"), quiet=1.5, limit=limit)
        app.shot("letter-list")
        if not show_click(("letter_click_to_drawn_ms", "letter_longest_frame_ms", "letter_click_wait_ms"), letter):
            return False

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
        return measure_editor(app)
    finally:
        app.quit()


def measure_editor(app):
    """The Edit tab's word editor, its letter's list and the file dialog of "Change picture"."""
    # The Edit tab opens on the word editor with the first letter, "A", chosen and its list shown:
    # what both show then is what each click on "A" below must bring back, and the tab's figure is
    # shown once one has.
    opened = timed_click(app, "EDIT_TAB", "the word editor (the click on the Edit tab)",
                         changed=("EDITOR_LETTER", "EDITOR_LIST_FOOT"))
    app.shot("word-editor")
    letter_a = {b: app.pixels.grab(b) for b in ("EDITOR_LETTER", "EDITOR_LIST_FOOT")}

    def letter(_):
        for name, step, changed in (
                ("LETTER_DROPDOWN", "the letter drop-down (the click that opens it)", ("EDITOR_OPTIONS",)),
                ("LETTER_OPTION_B", "another letter (the click on \"B\")", ("EDITOR_LETTER", "EDITOR_LIST_FOOT")),
                ("LETTER_DROPDOWN", "the letter drop-down (the click that opens it again)", ("EDITOR_OPTIONS",))):
            if timed_click(app, name, step, changed=changed) is None:
                return None
        app.shot("editor-letters")
        return timed_click(app, "LETTER_OPTION_A", "the letter's list (the click on \"A\")",
                           changed=("EDITOR_LETTER", "EDITOR_LIST_FOOT"), same=letter_a)

    letters = repeat(letter, LETTER_REPEATS) if opened else []
    app.shot("editor-letter-list")
    show("edit_tab_click_to_drawn_ms", opened[0] if letters else None)
    if not show_clicks(("editor_letter_click_to_drawn_ms", "editor_letter_longest_frame_ms",
                        "editor_letter_click_wait_ms"), letters):
        return False

    # Rows one under the other, each a new word; a pop-up over the editor would change the letter's
    # box, so that must stay.
    rows = repeat(lambda i: timed_click(app, "EDITOR_ROW", "the word (the click on a row of the list)",
                                        changed=("EDITOR_WORD_NAME",), kept=("EDITOR_LETTER",),
                                        down=i * EDITOR_ROW_PITCH), CLICK_REPEATS)
    app.shot("editor-word")
    if not show_clicks(("editor_row_click_ms", "editor_row_longest_frame_ms", "editor_row_click_wait_ms"), rows):
        return False

    # "Change picture" opens the file dialog in the home folder, which holds the run's pictures;
    # Escape closes it between the opens.
    print(f"dialog_files {len(os.listdir(app.home))}")
    editor_top = app.pixels.grab("DIALOG_TITLE")

    def open_dialog(i):
        if i > 0:
            app.xdotool("key", "Escape")
            if not app.settle(time.monotonic(), quiet=0.5, limit=60) or app.pixels.grab("DIALOG_TITLE") != editor_top:
                fail("the close of the file dialog (Escape)")
                return None
        return timed_click(app, "CHANGE_PICTURE", "the file dialog (the click on \"Change picture\")",
                           changed=("DIALOG_TITLE",))

    dialogs = repeat(open_dialog, DIALOG_REPEATS)
    app.shot("file-dialog")
    if not show_clicks(("file_dialog_open_ms", "file_dialog_open_longest_frame_ms", "file_dialog_open_wait_ms"),
                       dialogs):
        return False
    # A click that closed the dialog would change the name's box too: the title must stay.
    files = repeat(lambda i: timed_click(app, "FILE_ROW", "the file (the click on a file row)",
                                         changed=("DIALOG_FILE_NAME",), kept=("DIALOG_TITLE",),
                                         down=i * FILE_ROW_PITCH), CLICK_REPEATS)
    app.shot("file-chosen")
    return show_clicks(("file_dialog_click_ms", "file_dialog_click_longest_frame_ms", "file_dialog_click_wait_ms"),
                       files)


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
