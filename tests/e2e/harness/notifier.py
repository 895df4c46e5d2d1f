"""A StatusNotifierItem host for the tests: our own watcher (sni_watcher.py)
on the test session's bus, and the calls a host makes on an item: its
properties, Activate, and its menu through com.canonical.dbusmenu.
"""

import queue
import subprocess
import sys
import threading
import time
from pathlib import Path

import dbus

from .waiting import DEFAULT_TIMEOUT, WaitTimeout

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class NotifierHost:
    """Runs the watcher; every item that registers is reported by wait_item."""

    def __init__(self, workdir):
        self.log_path = Path(workdir) / "sni_watcher.log"
        self.proc = None
        self._lines = queue.Queue()
        self.bus = dbus.SessionBus()

    def start(self):
        here = Path(__file__).resolve().parent.parent
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen([sys.executable, "-m", "harness.sni_watcher"], cwd=here,
                                     stdout=subprocess.PIPE, stderr=self._log, text=True,
                                     start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_line("ready")
        return self

    def _read(self):
        for line in self.proc.stdout:
            self._log.write(line)
            self._log.flush()
            self._lines.put(line.strip())

    def wait_line(self, prefix, timeout=DEFAULT_TIMEOUT):
        """The next line of the watcher that starts with prefix; the lines
        before it are passed over."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise WaitTimeout(f"timed out after {timeout:.1f} s waiting for the watcher's "
                                  f"{prefix!r}")
            try:
                line = self._lines.get(timeout=left)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line

    def wait_item(self, pid, timeout=DEFAULT_TIMEOUT):
        """The item of process pid: an Item to talk to."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.wait_line("item ", max(0.1, deadline - time.monotonic()))
            _, name, path = line.split(" ", 2)
            owner_pid = int(self.bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus",
                                                   "GetConnectionUnixProcessID", "s", [name]))
            if owner_pid == pid:
                return Item(self.bus, name, path)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        if self.proc:
            self._log.close()
        self.proc = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class Item:
    """One StatusNotifierItem, as a host sees it."""

    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def prop(self, key):
        return self.bus.call_blocking(self.name, self.path, "org.freedesktop.DBus.Properties",
                                      "Get", "ss", [ITEM, key])

    def registered(self):
        """Whether the item's name is still on the bus."""
        return bool(self.bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "NameHasOwner", "s",
                                           [self.name]))

    def activate(self):
        self.bus.call_blocking(self.name, self.path, ITEM, "Activate", "ii", [10, 10])

    # --- the exported menu ------------------------------------------------
    def _menu_call(self, method, signature, args):
        return self.bus.call_blocking(self.name, str(self.prop("Menu")), MENU, method,
                                      signature, args)

    def menu(self):
        """The top-level entries as the host shows them: (id, label without
        mnemonic marks, enabled), visible entries only, separators left out."""
        self._menu_call("AboutToShow", "i", [0])
        _, layout = self._menu_call("GetLayout", "iias", [0, 1, []])
        entries = []
        for child in layout[2]:
            ident, props = int(child[0]), child[1]
            if not bool(props.get("visible", True)) or props.get("type") == "separator":
                continue
            label = str(props.get("label", "")).replace("_", "")
            entries.append((ident, label, bool(props.get("enabled", True))))
        return entries

    def click(self, label):
        """Click the entry with this label, as a host does."""
        for ident, text, _ in self.menu():
            if text == label:
                self._menu_call("Event", "isvu",
                                [ident, "clicked", dbus.String("", variant_level=1), 0])
                return
        raise AssertionError(f"no entry {label!r} in the exported menu")
