"""Palvo programs on a private X display, driven as a player drives them.

The helpers of tests/e2e/drive.py: an Xvfb of the test's own, screenshots
read pixel by pixel, and one Palvo program with its main window, its boxes,
its menus (by their access keys) and its card (by double clicks). Windows
are found by what the player sees: their titles, the card panel's colour.
"""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SUPPRESSIONS = os.path.join(HERE, "..", "lsan.supp")

MAIN_TITLE = "Palvo  Nodu"
BOX_TITLE = "確　認"

# A cell's colour as one letter.
LETTERS = {
    "FFFFFF": "W",  # free
    "FF0000": "R",  # own pick
    "0000FF": "B",  # opponent's pick
    "C0C0C0": "S",  # created, not dealt
    "808000": "O",  # the card panel itself
}
OLIVE = "808000"

# The twelve lines of a card, by cell index (row i // 5, column i % 5).
LINES = [list(range(r * 5, r * 5 + 5)) for r in range(5)] + \
        [list(range(c, 25, 5)) for c in range(5)] + \
        [[0, 6, 12, 18, 24], [4, 8, 12, 16, 20]]

REQUIRED_TOOLS = ["Xvfb", "xdotool", "import", "convert", "timeout"]


class Failure(Exception):
    """The test failed; the message says why."""


def now_ms():
    return int(time.monotonic() * 1000)


def full_lines(card):
    """Lines of five opponent's picks on a card of 25 letters."""
    return sum(all(card[i] == "B" for i in line) for line in LINES)


def free_cells(card):
    return [i for i, c in enumerate(card) if c == "W"]


class Session:
    """The log, the kept screenshots and the work folder of one test."""

    def __init__(self, name):
        self.name = name
        self.work = tempfile.mkdtemp(prefix=f"palvo-e2e-{name}.")
        shots = os.environ.get("PALVO_E2E_SHOTS")
        self.shots = shots or tempfile.mkdtemp(prefix=f"palvo-e2e-{name}-shots.")
        os.makedirs(self.shots, exist_ok=True)
        self.shot_list = []
        self.seed = int(os.environ.get("PALVO_E2E_SEED") or (os.getpid() + int(time.time())) % 32768)
        self.random = random.Random(self.seed)
        self.display = None
        self.programs = []

    def log(self, text):
        print(f"[{self.name} {time.strftime('%H:%M:%S')}] {text}", flush=True)

    def grab(self, path=None):
        """A screenshot of the whole display (a Shot)."""
        path = path or os.path.join(self.work, "now.png")
        try:
            subprocess.run(["import", "-window", "root", path], timeout=15, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (subprocess.SubprocessError, OSError) as e:
            raise Failure(f"cannot take a screenshot: {e}")
        return Shot(path)

    def keep(self, what):
        """A screenshot of a key moment, kept and listed at the end."""
        path = os.path.join(self.shots, f"{len(self.shot_list) + 1:02d}-{what}.png")
        shot = self.grab(path)
        self.shot_list.append(path)
        return shot

    def report_failure(self, reason):
        self.log(f"FAIL: {reason}")
        if self.display:
            try:
                self.keep("failure")
            except Failure:
                pass
        for p in self.programs:
            p.dump_log()
        self.list_shots()

    def list_shots(self):
        for path in self.shot_list:
            print(f"screenshot: {path}")

    def close(self):
        for p in self.programs:
            p.kill()
        if self.display:
            self.display.stop()
        shutil.rmtree(self.work, ignore_errors=True)


class Display:
    """An Xvfb of its own: the first free display number of first..first+9."""

    def __init__(self, session, first, size):
        self.session = session
        self.process = None
        for n in range(first, first + 10):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            log = open(os.path.join(session.work, "xvfb.log"), "w")
            self.process = subprocess.Popen(
                ["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                stdout=log, stderr=log)
            for _ in range(50):
                if self.process.poll() is not None:
                    break  # lost the number to another server
                probe = subprocess.run(["timeout", "2", "xdotool", "getdisplaygeometry"],
                                       env=dict(os.environ, DISPLAY=f":{n}"),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if probe.returncode == 0:
                    os.environ["DISPLAY"] = f":{n}"
                    self.name = f":{n}"
                    return
                time.sleep(0.1)
            self.stop()
        raise Failure(f"no free X display among :{first} to :{first + 9}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None


def xdo(*args, check=True):
    """xdotool with a time bound: a --sync that never completes must not hang us."""
    try:
        r = subprocess.run(["timeout", "5", "xdotool", *map(str, args)], capture_output=True, text=True)
    except OSError as e:
        raise Failure(f"xdotool: {e}")
    if check and r.returncode != 0:
        raise Failure(f"xdotool {' '.join(map(str, args))} failed: {r.stderr.strip()}")
    return r.stdout if r.returncode == 0 else ""


class Shot:
    """A screenshot's pixels, read once as raw RGB."""

    def __init__(self, path):
        self.path = path
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                              timeout=15)
        self.width, self.height = map(int, size.stdout.split())
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=15)
        self.rgb = raw.stdout
        if len(self.rgb) != self.width * self.height * 3:
            raise Failure(f"cannot read the pixels of {path}")

    def rgb_at(self, x, y):
        o = (y * self.width + x) * 3
        return self.rgb[o], self.rgb[o + 1], self.rgb[o + 2]

    def hex(self, x, y):
        return "%02X%02X%02X" % self.rgb_at(x, y)

    def letter(self, x, y):
        return LETTERS.get(self.hex(x, y), "?")

    def region(self, box):
        """The bytes of a box (x, y, width, height): equal boxes show the same."""
        x, y, w, h = box
        return b"".join(self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                        for r in range(h))

    def has_text(self, box):
        """Whether a box shows anything dark (text on a light panel)."""
        x, y, w, h = box
        for r in range(y, y + h):
            for c in range(x, x + w):
                red, green, blue = self.rgb_at(c, r)
                if 0.299 * red + 0.587 * green + 0.114 * blue < 128:
                    return True
        return False

    def mask(self, cx, cy, half=14):
        """The digits around a cell's centre as a mask: a pixel is part of them
        when it lies farther from the cell's own colour (read below the
        digits, near its bottom-left corner) than half the way to the digits'
        colour, whatever the two colours are."""
        bg = self.rgb_at(cx - 12, cy + 11)
        far = [sum((a - b) ** 2 for a, b in zip(self.rgb_at(c, r), bg))
               for r in range(cy - half, cy + half) for c in range(cx - half, cx + half)]
        ink = max(far)
        return [d * 4 > ink for d in far]


class Palvo:
    """One Palvo program: a copy of it in a folder of its own with its Palvo.ini,
    its main window placed by that file, its boxes and its card."""

    # The card in the normal size: cells of 28 pixels every 30, 4 in from
    # the panel's corner; in the large size 50 every 55, 10 in.
    NORMAL = dict(side=28, step=30, margin=4)
    LARGE = dict(side=50, step=55, margin=10)

    def __init__(self, session, name, program, left, top, ini):
        self.session = session
        self.name = name
        self.left = left
        self.top = top
        self.dir = os.path.join(session.work, name)
        os.makedirs(self.dir)
        shutil.copy(program, os.path.join(self.dir, "palvo"))
        with open(os.path.join(self.dir, "Palvo.ini"), "wb") as f:
            f.write(ini)
        self.log_path = os.path.join(session.work, f"{name}.log")
        self.process = None
        self.win = None
        self.px = self.py = self.menu_h = None
        self.seen = set()        # boxes already counted
        self.boxes = 0           # boxes shown so far
        self.box_titles = []
        self.keep_boxes = False  # keep a screenshot of each new box
        session.programs.append(self)

    # --- The program ---------------------------------------------------------

    def spawn(self):
        # The window in Japanese, as the texts looked for here are, whatever
        # the language of the machine that runs the test.
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANGUAGE="ja")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [f"suppressions={SUPPRESSIONS}",
                                                     os.environ.get("LSAN_OPTIONS")]))
        env["UBSAN_OPTIONS"] = ":".join(filter(None, ["print_stacktrace=1", os.environ.get("UBSAN_OPTIONS")]))
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(["./palvo"], cwd=self.dir, env=env, stdout=log,
                                            stderr=subprocess.STDOUT)

    def start(self):
        """Starts the program and finds its main window by its title. Xvfb now
        and then refuses a new client: the program then ends at once, and is
        started again."""
        for attempt in range(1, 6):
            self.spawn()
            deadline = now_ms() + 30000
            while now_ms() < deadline:
                if self.process.poll() is not None:
                    if "could not connect to display" in self.output().lower():
                        self.session.log(f"the display refused {self.name}'s program (attempt {attempt});"
                                         " starting it again")
                        time.sleep(0.5)
                        break
                    raise Failure(f"{self.name}'s program ended at start")
                found = xdo("search", "--all", "--onlyvisible", "--pid", self.process.pid,
                            "--name", f"^{MAIN_TITLE}$", check=False).split()
                if found:
                    self.win = found[0]
                    return
                time.sleep(0.2)
            else:
                raise Failure(f"{self.name}'s main window \"{MAIN_TITLE}\" did not appear")
        raise Failure(f"the display refused {self.name}'s program five times")

    def output(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def dump_log(self):
        text = self.output()
        if text:
            print(f"---- output of {self.name}'s program (last lines)")
            print("\n".join(text.splitlines()[-30:]))

    def sanitizer_errors(self):
        return re.search(r"ERROR: (Address|Leak)Sanitizer|runtime error:", self.output()) is not None

    def wait_exit(self, ms):
        try:
            return self.process.wait(ms / 1000)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            if self.wait_exit(3000) is None:
                self.process.kill()
                self.process.wait()

    # --- The window ------------------------------------------------------------

    def find_panel(self, shot):
        """Finds the card panel (olive) below the menu bar: the client area
        starts at the window's own origin horizontally and below the menu bar
        vertically; the panel sits 7 pixels in and 20 below."""
        x = self.left + 20
        ys = [y for y in range(self.top, self.top + 100) if shot.hex(x, y) == OLIVE]
        if not ys:
            raise Failure(f"{self.name}: no olive card panel below the menu bar")
        self.py = ys[0]
        y = self.py + 10
        xs = [x for x in range(self.left, self.left + 40) if shot.hex(x, y) == OLIVE]
        self.px = xs[0] if xs else None
        self.menu_h = self.py - self.top - 20
        if self.px != self.left + 7:
            raise Failure(f"{self.name}: the card panel starts at x {self.px}, not 7 pixels into the window"
                          f" ({self.left})")
        if not 10 <= self.menu_h <= 40:
            raise Failure(f"{self.name}: the card panel is {self.menu_h} pixels below where 20 pixels under"
                          " a menu bar would put it")
        # The panel is 156 square: olive at its far corner, not beyond.
        if shot.hex(self.px + 155, self.py + 155) != OLIVE or shot.hex(self.px + 157, self.py + 100) == OLIVE:
            raise Failure(f"{self.name}: the card panel is not 156 pixels square")

    def check_geometry(self, width, client_height):
        """The window stands where its settings file put it, at the given size."""
        geo = dict(line.split("=", 1) for line in xdo("getwindowgeometry", "--shell", self.win).split())
        x, y, w, h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if (x, y) != (self.left, self.top):
            raise Failure(f"{self.name}'s window is at {x},{y}, not at {self.left},{self.top} from its"
                          " settings file")
        if (w, h) != (width, client_height + self.menu_h):
            raise Failure(f"{self.name}'s window is {w}x{h}, not {width} wide and {client_height} high below"
                          " its menu bar")

    def cell_point(self, i, large=False):
        """A point one pixel in from a cell's bottom-left corner, below the digits."""
        if large:
            ox, oy, g = self.left + 15, self.top + self.menu_h + 40, self.LARGE
        else:
            ox, oy, g = self.px, self.py, self.NORMAL
        return (ox + g["margin"] + (i % 5) * g["step"] + 2,
                oy + g["margin"] + (i // 5) * g["step"] + g["side"] - 3)

    def cell_centre(self, i):
        return (self.px + 4 + (i % 5) * 30 + 14, self.py + 4 + (i // 5) * 30 + 14)

    def card(self, shot, large=False):
        """The card as 25 letters in row order."""
        return "".join(shot.letter(*self.cell_point(i, large)) for i in range(25))

    # The status panels' widths: they fill the client area in either size.
    PANELS = [104, 30, 19, 19]  # in Japanese
    LARGE_PANELS = [120, 50, 75, 75]

    def panel_box(self, n, large=False):
        """Status panel n's sunken box (x, y, width, height)."""
        widths = self.LARGE_PANELS if large else self.PANELS
        x0 = sum(widths[:n])
        bar = 352 if large else 182
        return (self.left + x0 + 2, self.top + self.menu_h + bar + 5, widths[n] - 4, 14)

    # --- Boxes --------------------------------------------------------------------

    def other_windows(self):
        """Visible windows other than the main window: [(id, title)]."""
        if not self.process or self.process.poll() is not None:
            return []
        ids = xdo("search", "--all", "--onlyvisible", "--pid", self.process.pid, check=False).split()
        return [(w, xdo("getwindowname", w, check=False).strip()) for w in ids if w != self.win]

    def close_boxes(self):
        """Closes every open box with Return, as a player would, counting the new
        ones; True when there was one."""
        found = False
        for w, title in self.other_windows():
            found = True
            if w not in self.seen:
                self.seen.add(w)
                self.boxes += 1
                self.box_titles.append(title)
                self.session.log(f"{self.name} shows a box \"{title}\"")
                if title != BOX_TITLE:
                    raise Failure(f"{self.name} shows a window \"{title}\"; boxes are captioned \"{BOX_TITLE}\"")
                if self.keep_boxes:
                    time.sleep(0.3)
                    self.session.keep(f"box-{self.name}")
            # A box under another modal box ignores keys: it is tried again
            # once the one above has gone.
            xdo("windowfocus", "--sync", w, check=False)
            xdo("key", "Return", check=False)
            time.sleep(0.2)
        return found

    def wait_box(self, ms):
        """Waits for a box (or any other window), leaving it open."""
        deadline = now_ms() + ms
        while now_ms() < deadline:
            if self.other_windows():
                return True
            time.sleep(0.1)
        return False

    def wait_closed(self, why):
        deadline = now_ms() + 5000
        while self.other_windows():
            if now_ms() > deadline:
                raise Failure(why)
            time.sleep(0.1)

    # --- The player's actions --------------------------------------------------------

    def focus(self):
        try:
            xdo("windowfocus", "--sync", self.win)
        except Failure:
            raise Failure(f"cannot focus {self.name}'s window")

    def open_menu(self, letter):
        """Alt+letter opens a menu of the menu bar."""
        self.focus()
        xdo("key", f"alt+{letter}")
        time.sleep(0.5)

    def close_menu(self):
        """Escape closes the menu, a second one leaves the menu bar."""
        xdo("key", "Escape")
        time.sleep(0.2)
        xdo("key", "Escape")
        time.sleep(0.3)
        if self.other_windows():
            raise Failure(f"{self.name}: a menu stays open after Escape")

    def menu(self, letter, item):
        """A menu command by its access keys: Alt+<menu letter>, then the item's."""
        self.focus()
        xdo("key", f"alt+{letter}")
        time.sleep(0.4)
        xdo("key", item)
        time.sleep(0.3)

    def double_click(self, i):
        x, y = self.cell_centre(i)
        xdo("mousemove", x, y)
        time.sleep(0.1)
        xdo("click", "--repeat", 2, "--delay", 80, 1)

    def exit(self, who):
        """操作 → 終了 by its access keys; the program ends with status 0."""
        self.menu("o", "x")
        status = self.wait_exit(15000)
        if status is None:
            raise Failure(f"{who} program does not end after 終了")
        if status != 0:
            raise Failure(f"{who} program ended with status {status}")


def run(name, scenario, first_display, size):
    """Runs scenario(session) on a display of its own. Exit status 0 when it
    played through, 1 on a failure (with the reason), 77 when a tool it needs
    is missing."""
    for tool in REQUIRED_TOOLS:
        if shutil.which(tool) is None:
            print(f"{name}: '{tool}' is not installed (tools/deps.sh test installs it); skipped")
            return 77
    session = Session(name)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    try:
        session.log(f"seed {session.seed} (PALVO_E2E_SEED={session.seed} plays the same cells again)")
        session.display = Display(session, first_display, size)
        session.log(f"X display {session.display.name}")
        outcome = scenario(session)
        for p in session.programs:
            if p.sanitizer_errors():
                raise Failure(f"{p.name}'s program reported a sanitizer error")
        session.list_shots()
        session.log(f"PASS: {outcome}")
        return 0
    except Failure as e:
        session.report_failure(str(e))
        return 1
    finally:
        session.close()
