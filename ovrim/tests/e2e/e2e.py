"""Drives the real program on a private X display, as a person at the screen would.

Each scenario gets its own Xvfb display, window manager, session bus (with the accessibility bus
that the session bus starts on demand), home and working folder. It acts with the keyboard and,
where a person would, the mouse (xdotool), and reads the screen through the accessibility tree
and screenshots. Everything it starts it stops again.

A fault that the walk can step around (Enter that does not press the default button, menus that
the keyboard cannot open) is noted and the walk goes on the way a person would; the scenario
fails at the end with every fault it met. A state that the walk cannot get past ends it at once.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
BUILD = Path(os.environ.get("OVRIM_BUILD", REPO / "build"))
PROGRAM = BUILD / "ovrim" / "ovrim"
SCREEN = (1600, 1000)
DISPLAY = os.environ.get("OVRIM_E2E_DISPLAY", "")
TRACE = os.environ.get("OVRIM_E2E_TRACE") == "1"  # every key and click in the log, with its time
PROGRAM_TITLE = "Ovrim"
# These claim the focus state while their current item is shown, whether they hold the focus or not.
_WEAK = ("page tab", "page tab list", "table", "table cell", "list", "list item", "menu bar", "popup menu",
         "tool bar")
_CONTAINERS = ("application", "frame", "dialog", "alert", "window", "filler", "panel", "layered pane",
               "scroll pane", "viewport", "internal frame", "desktop frame", "split pane")
# Below these there is no window and no label, only their own items: a search for those passes
# them by instead of reading every cell of a long list (each object read is a round trip on the
# accessibility bus).
LEAVES = ("menu bar", "tool bar", "status bar", "table", "tree table", "list", "combo box")
_WINDOW_ROLES = ("frame", "dialog", "alert", "window", "file chooser")


class Stop(Exception):
    """The walk cannot go on."""


def _not_yet():
    """What a probe meets while the tree changes under it: an object gone with its window
    (the accessibility bus answers with an error), a list that shrank while it was read."""
    from gi.repository import GLib
    return (GLib.Error, LookupError)


def wait_for(what, probe, limit=15.0, interval=0.1):
    """Polls probe until it returns something true, at most `limit` seconds; returns that. Any
    other exception of the probe is a fault of the probe or of the program, and fails the step at
    once with its trace rather than as a time-out."""
    end = time.monotonic() + limit
    not_yet = _not_yet()
    while True:
        try:
            value = probe()
        except not_yet:
            value = None
        except Exception as e:
            e.add_note(f"(probing for {what})")
            raise
        if value:
            return value
        if time.monotonic() > end:
            raise Stop(f"waited {limit:g} s for {what}")
        time.sleep(interval)


def settles(probe, limit=2.0, interval=0.1):
    """True when probe turns true within `limit` seconds; for checks whose failure is a fault."""
    try:
        wait_for("", probe, limit, interval)
        return True
    except Stop:
        return False


def _read_line(fd, limit, what):
    end = time.monotonic() + limit
    data = b""
    while b"\n" not in data:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise Stop(f"{what} did not start within {limit:g} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise Stop(f"{what} ended at start")
        data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


class Desktop:
    """A private X display with a window manager and a session bus, and the program on it."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.tmp = Path(tempfile.mkdtemp(prefix=f"ovrim-e2e-{scenario}-"))
        self.home = self.tmp / "home"
        self.work = self.tmp / "work"
        self.bin = self.tmp / "bin"
        self.opened = self.tmp / "opened"
        self.shots = BUILD / "e2e-screenshots" / scenario
        self.faults = []
        self.steps = 0
        self.started = time.monotonic()
        self.procs = []
        self.program = None
        self.env = None
        self._atspi = None

    # ---- start and stop -------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    def _spawn(self, argv, **kw):
        # Each in a process group of its own, so that stopping it stops what it started (the
        # session bus starts the accessibility bus and its registry).
        p = subprocess.Popen(argv, start_new_session=True, env=self.env, **kw)
        self.procs.append(p)
        return p

    def _start(self):
        if self.shots.exists():
            shutil.rmtree(self.shots)
        self.shots.mkdir(parents=True)
        runtime = self.tmp / "run"
        for d in (self.home, self.work, runtime, self.bin, self.opened, self.tmp / "tmp"):
            d.mkdir(mode=0o700)
        # The desktop's opener keeps what the program gives it to show, so the walk can read it.
        opener = self.bin / "xdg-open"
        opener.write_text(f'#!/bin/sh\ncp -- "$1" "{self.opened}/"\n')
        opener.chmod(0o755)
        self.env = {
            "PATH": f"{self.bin}:/usr/local/bin:/usr/bin:/bin",
            "TMPDIR": str(self.tmp / "tmp"),
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local" / "share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "LANG": "C.UTF-8",
            "TZ": "Europe/Amsterdam",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "OVRIM_WORKDIR": str(self.work),
        }
        r, w = os.pipe()
        try:
            # The first free display, or the one OVRIM_E2E_DISPLAY names (":69") where several
            # people share the machine's displays.
            fixed = [DISPLAY] if DISPLAY else []
            self._spawn(["Xvfb", *fixed, "-displayfd", str(w), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                         "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
            os.close(w)
            w = -1
            self.env["DISPLAY"] = ":" + _read_line(r, 20, "Xvfb")
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)
        r, w = os.pipe()
        try:
            self._spawn(["dbus-daemon", "--session", "--nofork", f"--print-address={w}"], pass_fds=(w,),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            w = -1
            self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(r, 20, "the session bus")
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)
        self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
            text=True).stdout.count("window id"), limit=20)
        # The accessibility library reads the bus from the environment when it first connects.
        os.environ.update(self.env)

    def _stop(self):
        if self.program is not None and self.program.poll() is None:
            self.quit_program_by_force()
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(timeout=10)
            # What the group started may outlive its leader.
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_program(self, through_run_sh=False, limit=120):
        """Starts the program as tools/run.sh does: in the working folder, with its own log."""
        self.log_path = self.tmp / f"program-{len(self.procs)}.log"
        log = open(self.log_path, "w")
        if through_run_sh:
            argv, cwd = ["bash", str(REPO / "tools" / "run.sh")], str(REPO)
        else:
            argv, cwd = [str(PROGRAM)], str(self.work)
        self.program = self._spawn(argv, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        wait_for("the program's window", lambda: self.app() or self._program_gone(), limit=limit)
        if self.program.poll() is not None:
            raise Stop(f"the program ended at start ({self.program.returncode})")

    def _program_gone(self):
        return self.program.poll() is not None

    def program_ended(self, limit=20):
        """True when the program ends by itself within `limit` seconds."""
        return settles(self._program_gone, limit)

    def quit_program_by_force(self):
        try:
            os.killpg(self.program.pid, signal.SIGTERM)
            self.program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.program.pid, signal.SIGKILL)
            self.program.wait(timeout=10)
        except ProcessLookupError:
            pass

    def program_log(self):
        try:
            return self.log_path.read_text(errors="replace")[-4000:]
        except (OSError, AttributeError):
            return ""

    # ---- the accessibility tree -----------------------------------------------------------

    @property
    def atspi(self):
        if self._atspi is None:
            import pyatspi  # after the bus is in the environment
            from gi.repository import GLib
            self._atspi = pyatspi
            self._events = GLib.MainContext.default()
            self._last_focus = None

            def on_focus(event):
                if event.detail1:
                    self._last_focus = event.source
            pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
            # Whatever the program tells, for waiting until it has settled (quiet below).
            self._told = self._told_at_key = 0
            self._last_told = time.monotonic()

            def on_any(event):
                self._told += 1
                self._last_told = time.monotonic()
            pyatspi.Registry.registerEventListener(on_any, "object", "window")
        return self._atspi

    def _pump(self):
        self.atspi
        while self._events.iteration(False):
            pass

    def holds_off(self, probe, limit=3.0, calm=0.5):
        """True when probe stays false until the program has settled after the last key: it has
        told something through the accessibility tree since that key and then nothing for `calm`
        seconds. A negative check waits so for what proves the program is done, not out its whole
        limit."""
        self._pump()
        told, start = self._told_at_key, time.monotonic()
        not_yet = _not_yet()

        def now_true():
            try:
                return bool(probe())
            except not_yet:
                return False
        while True:
            if now_true():
                return False
            self._pump()
            now = time.monotonic()
            if self._told != told and now - self._last_told >= calm:
                return not now_true()
            # A key the program answers without a change on the screen (OK refused where the
            # form already says why) tells nothing: quiet three times as long counts as settled.
            if now - max(start, self._last_told) >= 3 * calm or now - start >= limit:
                return True
            time.sleep(0.05)

    def app(self):
        desk = self.atspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and a.name == PROGRAM_TITLE:
                return a
        return None

    def states(self, acc):
        return set(acc.getState().getStates())

    def showing(self, acc):
        return self.atspi.STATE_SHOWING in self.states(acc)

    def enabled(self, acc):
        return self.atspi.STATE_ENABLED in self.states(acc)

    def walk(self, root=None, skip=("menu bar", "tool bar", "status bar"), hidden=False):
        """The tree below root (the program by default), parents before children. The menu bar and
        tool bar are long and rarely what a step looks for; name them out of `skip` to see them."""
        root = root or self.app()
        if root is None:
            return
        stack = [root]
        while stack:
            a = stack.pop()
            if a is None or (not hidden and a is not root and not self.showing(a)):
                continue
            yield a
            if a.getRoleName() in skip:
                continue
            kids = [a.getChildAtIndex(i) for i in range(a.childCount)]
            stack.extend(reversed(kids))

    def find(self, role=None, name=None, root=None, where=None, **kw):
        for a in self.walk(root, **kw):
            if (role is None or a.getRoleName() == role) and (name is None or a.name == name) \
                    and (where is None or where(a)):
                return a
        return None

    def find_all(self, role=None, root=None, where=None, **kw):
        return [a for a in self.walk(root, **kw)
                if (role is None or a.getRoleName() == role) and (where is None or where(a))]

    def window(self, title):
        """A shown window with this title: a window in the frame, a dialog or a message box."""
        return self.window_where(lambda a: a.name == title)

    def window_where(self, where):
        """The first shown window for which `where` holds."""
        return self.find(where=lambda a: a.getRoleName() in _WINDOW_ROLES and where(a), skip=LEAVES)

    def wait_window(self, title, limit=15):
        return wait_for(f'the window "{title}"', lambda: self.window(title), limit)

    def wait_gone(self, title, limit=15):
        wait_for(f'the window "{title}" to close', lambda: self.window(title) is None, limit)

    def windows(self):
        return [a.name for a in self.walk(skip=LEAVES) if a.getRoleName() in _WINDOW_ROLES and a.name]

    def focused(self):
        """The innermost object with the keyboard focus."""
        # The program tells where the focus goes; what it told last is taken when it still holds
        # the focus (a quick answer), else the tree is searched.
        focused = self.atspi.STATE_FOCUSED
        while self._events.iteration(False):
            pass
        last = self._last_focus
        try:
            if last is not None and last.getRoleName() not in _CONTAINERS + _WEAK and \
                    {focused, self.atspi.STATE_SHOWING} <= self.states(last):
                return last
            # A list's current cell, while the list itself holds the focus: what the search
            # below would find, without reading every cell of the list.
            if last is not None and last.getRoleName() == "table cell" and \
                    {focused, self.atspi.STATE_SHOWING} <= self.states(last) and \
                    last.parent is not None and last.parent.getRoleName() == "table" and \
                    focused in self.states(last.parent):
                return last
        except Exception:  # gone with its window
            pass
        # Containers carry the state along with what they hold, and the current tab of a tab bar
        # claims it whether the bar has the focus or not: they count only when nothing else does.
        # A list's current cell claims it too, whether the list holds the focus or not.
        best = weak = None
        for a in self.walk(skip=("tool bar", "status bar")):
            if focused in self.states(a):
                role = a.getRoleName()
                if role in ("page tab", "page tab list"):
                    weak = a
                elif role == "table cell" and a.parent is not None and a.parent.getRoleName() == "table" \
                        and focused not in self.states(a.parent):
                    continue
                elif role not in _CONTAINERS:
                    best = a
        return best or weak

    def text(self, acc):
        try:
            t = acc.queryText()
            return t.getText(0, -1)
        except NotImplementedError:
            return ""

    def field(self, label, root=None, role=None):
        """The entry named by its label (Qt names an entry after its buddy label)."""
        return self.find(role=role, root=root, where=lambda a: a.name == label and a.getRoleName() in (
            "text", "password text", "spin button", "combo box", "check box", "entry"))

    def lined_up(self, window, labels):
        """The entries of these labels start at one left edge: a fault where they do not."""
        lefts = {}
        for label in labels:
            f = self.field(label, root=window)
            if f is not None:
                lefts[label] = self.extents(f)[0]
        return self.check(len(set(lefts.values())) <= 1,
                          f'the entries of "{window.name}" do not line up: left edges {lefts}')

    def extents(self, acc):
        e = acc.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def messages(self):
        """The open message boxes as (title, text)."""
        out = []
        for a in self.walk():
            if a.getRoleName() == "alert":
                labels = [x.name for x in self.find_all("label", root=a) if x.name]
                out.append((a.name, " ".join(labels)))
        return out

    # ---- keyboard and mouse ---------------------------------------------------------------

    def xdo(self, *args):
        if TRACE:
            print(f"  {time.monotonic() - self.started:6.1f} s    xdotool {' '.join(args)}", flush=True)
        # What the program told before this key counts as told before it (holds_off).
        if self._atspi is not None:
            self._pump()
            self._told_at_key = self._told
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def key(self, *keys):
        self.xdo("key", "--delay", "40", *keys)

    def type(self, text):
        self.xdo("type", "--delay", "25", "--", text)  # a text may start with "-"

    def click(self, acc, button=1, double=False):
        x, y, w, h = self.extents(acc)
        self.xdo("mousemove", str(x + w // 2), str(y + h // 2))
        self.xdo("click", *(["--repeat", "2"] if double else []), str(button))

    def wait_focus(self, what, probe, limit=5):
        return wait_for(what, lambda: (lambda f: f if f is not None and probe(f) else None)(self.focused()),
                        limit)

    def tab_to(self, name, role="push button", limit=40, back=False):
        """Moves the focus with Tab (or Shift+Tab) to the named control (any name when None), as a
        person without a mouse does. `role` may be a tuple of roles, any of which will do."""
        roles = (role,) if isinstance(role, str) else role
        seen = []
        for _ in range(limit):
            f = self.focused()
            if f is not None and (name is None or f.name == name) and (roles is None or f.getRoleName() in roles):
                return f
            seen.append(f"{f.getRoleName()} {f.name!r}" if f is not None else "nothing")
            self.key("shift+Tab" if back else "Tab")
            before = f
            settles(lambda: self.focused() != before, 1.0, 0.05)
        raise Stop(f"Tab does not reach {role} {name!r}; the focus went through {seen[:12]}")

    def reach(self, name, role, root, limit=12):
        """Tab to a control; where Tab does not get there, that is a fault and the mouse clicks it."""
        what = role if isinstance(role, str) else " or ".join(role)
        fault = f"Tab does not reach {what} {name!r}" if name else f"Tab does not reach a {what}"
        if fault not in self.faults:  # a way already found blocked is not tried again
            try:
                return self.tab_to(name, role, limit=limit)
            except Stop as e:
                print(e, flush=True)
                self.fault(fault)
        roles = (role,) if isinstance(role, str) else role
        target = self.find(roles[0], name, root=root)
        if target is None:
            raise Stop(f"no {what} {name!r} on the screen")
        self.click(target)
        return self.wait_focus(f"{name!r} to take the focus",
                               lambda f: (name is None or f.name == name) and f.getRoleName() in roles)

    def selected_row(self, table):
        """The texts of the selected row of a list, where it is in sight (empty when not): through
        the list's table interface, which names the selected rows, rather than every cell read."""
        try:
            t = table.queryTable()
        except NotImplementedError:
            t = None
        if t is None:
            sel = self.atspi.STATE_SELECTED
            return [c.name for c in self.find_all("table cell", root=table) if sel in self.states(c)]
        shown = []
        for r in range(t.nRows):
            if not t.isRowSelected(r):
                continue
            for c in range(t.nColumns):
                cell = t.getAccessibleAt(r, c)
                if cell is not None and self.showing(cell):
                    shown.append(cell.name)
        return shown

    def rows(self, table):
        """The rows that the list shows, as lists of cell texts."""
        cols = sum(1 for c in self.find_all("table column header", root=table))
        cells = [c.name for c in self.find_all("table cell", root=table)]
        return [cells[i:i + cols] for i in range(0, len(cells), cols)] if cols else []

    def press(self, name, role="push button"):
        """Presses a button by keyboard: Tab to it, then the space bar."""
        self.tab_to(name, role)
        self.key("space")

    def press_default(self, window_title, button, done, limit=3):
        """Enter should press the default button of a dialog or form; where it does not, that is
        a fault, and the button is pressed by Tab and space so that the walk can go on."""
        fault = f'Enter does not press "{button}" in "{window_title}"'
        if fault not in self.faults:  # a way already found blocked is not tried again
            self.key("Return")
            if settles(done, limit):
                return True
            self.fault(fault)
            if self.window(window_title) is None:  # it went after all, only slowly
                return True
        self.press(button)
        return False

    def mnemonic(self, acc):
        """The key that the accessibility tree gives for a control, e.g. "<Alt>s", or ""."""
        try:
            act = acc.queryAction()
            return act.getKeyBinding(0) if act.nActions else ""
        except NotImplementedError:
            return ""

    def _menu_bar(self):
        return wait_for("the menu bar", lambda: self.find("menu bar", skip=()))

    def _open_popup(self):
        for a in self.walk(skip=()):
            if a.getRoleName() == "popup menu":
                return a
        return None

    def open_menu(self, *path):
        """Starts a menu command by keyboard: the menu by its mnemonic (or F10 or Alt and the
        arrows), the command by the arrows and Enter. What the keyboard cannot reach is a fault,
        and the mouse does it, as a person would then."""
        bar = self._menu_bar()
        top = self.find("menu item", path[0], root=bar, skip=())
        if top is None:
            raise Stop(f"the menu bar has no {path[0]!r}")
        keyboard = True
        binding = self.mnemonic(top)
        # A window that just closed hands the focus back through the window manager; a key sent
        # before the frame is active again goes nowhere.
        frame = self._frame_of(bar)
        if frame is not None:
            settles(lambda: self.atspi.STATE_ACTIVE in self.states(frame), 5)
        if binding:
            key = binding.replace("<Alt>", "alt+").replace("Alt+", "alt+").lower()
            # Alt alone goes to the menu bar, and the letter then opens the menu: from inside a
            # window Alt and a letter together are the window's own, or nobody's.
            letter = key.replace("alt+", "")
            self.key("alt")
            self.key(letter)
            if not settles(self._open_popup, 3):
                self.key("alt")
                self.key(letter)
        else:
            self.fault(f'the menu "{path[0]}" has no mnemonic')
            for k in ("F10", "alt"):
                self.key(k)
                if settles(lambda: self.focused_in(bar) or self._open_popup(), 1.5):
                    break
                self.fault(f"{k} does not reach the menu bar")
            else:
                keyboard = False
            if keyboard:
                for _ in range(bar.childCount):
                    f = self.focused_in(bar)
                    if f is not None and f.name == path[0]:
                        break
                    self.key("Right")
                    settles(lambda: self.focused_in(bar) != f, 1.0, 0.05)
                if not self._open_popup():
                    self.key("Down")
        if not keyboard:
            self.click(top)
        popup = wait_for(f'the menu "{path[0]}" to open', self._open_popup, 5)
        for i, name in enumerate(path[1:]):
            last = i == len(path) - 2
            item = self.find("menu item", name, root=popup, skip=())
            if item is None:
                raise Stop(f'the menu has no "{name}"')
            if not self.enabled(item):
                raise Stop(f'"{name}" is switched off in the menu')
            if keyboard:
                for _ in range(popup.childCount + 1):
                    f = self.focused_in(popup)
                    if f is not None and f.name == name:
                        break
                    self.key("Down")
                    settles(lambda: self.focused_in(popup) != f, 1.0, 0.05)
                else:
                    raise Stop(f'the arrows do not reach "{name}" in the menu')
                self.key("Return" if last else "Right")
            else:
                self.click(item)
            if not last:
                popup = wait_for(f'the menu "{name}" to open',
                                 lambda: self.find("popup menu", root=item, skip=()), 5)

    def _frame_of(self, acc):
        while acc is not None and acc.getRoleName() != "frame":
            acc = acc.parent
        return acc

    def focused_in(self, root):
        """The focused child of a menu bar or menu."""
        for i in range(root.childCount):
            a = root.getChildAtIndex(i)
            if a is not None and self.atspi.STATE_FOCUSED in self.states(a):
                return a
        return None

    # ---- record -----------------------------------------------------------------------------

    def shot(self, step):
        """A screenshot of the step, kept with the scenario's pictures."""
        self.steps += 1
        print(f"  {time.monotonic() - self.started:6.1f} s  {self.steps:02d}-{step}", flush=True)
        return self.snap(self.shots / f"{self.steps:02d}-{step}.png")

    def snap(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True, timeout=30)
        return path

    def fault(self, message):
        if message in self.faults:
            return
        self.faults.append(message)
        print(f"FAULT: {message}", flush=True)
        try:
            self.shot("fault")
        except Exception:
            pass

    def check(self, ok, message):
        if not ok:
            self.fault(message)
        return ok

    # ---- the pictures ------------------------------------------------------------------------

    def dark_share(self, png, box):
        """The share of dark pixels in the box (x, y, w, h) of a screenshot."""
        x, y, w, h = box
        out = subprocess.run(["convert", str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace",
                              "Gray", "-threshold", "50%", "-negate", "-format", "%[fx:mean]", "info:"],
                             capture_output=True, text=True, check=True, timeout=60).stdout
        return float(out)

    def green_share(self, png, box):
        """The share of clearly green pixels in the box (x, y, w, h) of a screenshot: a tick
        icon in a row shows as green, the empty box beside it does not."""
        x, y, w, h = box
        fx = "u.g>u.r+0.1&&u.g>u.b+0.1"
        out = subprocess.run(["convert", str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-fx", fx,
                              "-format", "%[fx:mean]", "info:"],
                             capture_output=True, text=True, check=True, timeout=60).stdout
        return float(out)


def run(scenario, walk):
    """Runs one scenario: exit 0 when it passed, 1 when it met faults or stopped."""
    print(f"== {scenario}", flush=True)
    # Stopped from outside (a time limit), the scenario still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    code = 0
    with Desktop(scenario) as d:
        try:
            walk(d)
        except Exception as e:
            code = 1
            print(f"STOPPED: {e}", flush=True)
            if not isinstance(e, Stop):
                traceback.print_exc()
            try:
                d.shot("stopped")
                print("windows on the screen:", d.windows(), flush=True)
            except Exception:
                pass
            log = d.program_log()
            if log:
                print("--- the program's output (end)\n" + log, flush=True)
        if d.faults:
            code = 1
            print(f"{len(d.faults)} fault(s) in {scenario}:", flush=True)
            for f in d.faults:
                print(f"  - {f}", flush=True)
        if code != 0:
            # Scenarios run side by side: what the program wrote is kept beside the scenario's
            # pictures, where the failure names it, before the private folder goes.
            for log in sorted(d.tmp.glob("program-*.log")):
                shutil.copy(log, d.shots / log.name)
            print(f"the program's output: {d.shots}/program-*.log", flush=True)
        print(f"screenshots: {d.shots}", flush=True)
    print(f"== {scenario}: {'passed' if code == 0 else 'FAILED'}", flush=True)
    sys.exit(code)
