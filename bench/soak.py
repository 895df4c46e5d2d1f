#!/usr/bin/env python3
"""Soak: the player loops over one short tone of every type it plays and two
tracks of an audio CD image, optionally under load, for COUNT item changes.

    soak.py BINARY COUNT [--load]

Runs inside bench/desktop.sh (a private X display and sound server). An item
change is a new xesam:url in the player's MPRIS Metadata. Counted:
  - failures: a window of the player shows up (the window comes back with the
    "Could not play file" box when an item fails), or the run skips an entry;
    the box is answered and the run started again;
  - hangs: no change within the longest item's length plus 10 s (after the
    1.5 to 2.5 s pause before a file); the run is stopped and started again.
Resident memory, open descriptors and threads are sampled at the start, and
with the run stopped and quiet (descriptors and threads unchanged for
QUIET_STEADY seconds) after change SETTLE
and at the end; the run goes on after the first of these.
--load runs stress-ng beside it (both cores and the disk busy, 1 GiB held).
The GStreamer log (warnings, state changes) of a failing start is kept.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import soak_media  # noqa: E402

ITEM_SECONDS = 0.5
SETTLE = 100  # changes before the baseline (half of a shorter soak)
GROWTH_LIMIT_KIB = 5 * 1024
HANG_SECONDS = ITEM_SECONDS + 2.5 + 10
QUIET_LIMIT = 90  # s after Stop for descriptors and threads to come to rest
QUIET_STEADY = 35  # s they must stay unchanged: longer than an idle Qt pool thread lives
STRESS = ["stress-ng", "--cpu", "4", "--io", "2", "--vm", "1", "--vm-bytes", "1G"]
MPRIS = ["--dest", "org.mpris.MediaPlayer2.cantorix", "--object-path", "/org/mpris/MediaPlayer2"]
URL = re.compile(r"'xesam:url': <'([^']*)'>")


def sample(pid):
    fields = dict(line.split(":", 1)
                  for line in Path(f"/proc/{pid}/status").read_text().splitlines() if ":" in line)
    return (int(fields["VmRSS"].split()[0]), len(os.listdir(f"/proc/{pid}/fd")),
            int(fields["Threads"]))


def describe(pid):
    """The threads by name and the open descriptors by kind, to tell what a
    difference is."""
    names = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            name = Path(f"/proc/{pid}/task/{task}/comm").read_text().strip()
        except OSError:
            continue
        names[name] = names.get(name, 0) + 1
    kinds = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        kind = target.split(":")[0] if ":" in target else target
        kinds[kind] = kinds.get(kind, 0) + 1
    return ("threads " + ", ".join(f"{k} {v}" for k, v in sorted(names.items()))
            + "; descriptors " + ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))


def mpris(method):
    subprocess.run(["gdbus", "call", "--session"] + MPRIS
                   + ["--method", f"org.mpris.MediaPlayer2.Player.{method}"],
                   capture_output=True, timeout=30, check=False)


def windows(pid, dialogs_only=False):
    """The player's visible top-level windows; with dialogs_only its boxes
    alone (a box's window is a dialog, the main window a normal one, which
    also shows whenever the notification area goes away)."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=30, check=False)
    shown = []
    for window in found.stdout.split():
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE", "WM_NAME"],
                              capture_output=True, text=True, timeout=30, check=False).stdout
        if "_NET_WM_WINDOW_TYPE_DIALOG" in kind:
            shown.append(window)
        elif not dialogs_only and "_NET_WM_WINDOW_TYPE_NORMAL" in kind:
            shown.append(window)
    return shown


class Soak:
    def __init__(self, binary, count, work):
        self.count, self.work = count, work
        self.settle = min(SETTLE, max(1, count // 2))
        media = soak_media.make_every_type(work / "media", ITEM_SECONDS)
        cue = soak_media.make_disc(work / "disc", ITEM_SECONDS * 2)
        self.entries = [str(p) for p in media] + [str(work / "cd" / "Track01.cda"),
                                                  str(work / "cd" / "Track02.cda")]
        playlist = work / "soak.ply"
        playlist.write_bytes("".join(f"{e}\r\n" for e in self.entries).encode())
        config = work / "config" / "cantorix"
        config.mkdir(parents=True)
        (config / "Audio Playlist.ini").write_text("[Settings]\nLoop=True\n")
        self.gst_log = work / "gst.log"
        env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"),
                   XDG_DATA_HOME=str(work / "data"), QT_QPA_PLATFORM="xcb",
                   CANTORIX_CD_DEVICE=str(cue), GST_DEBUG="2,GST_STATES:4",
                   GST_DEBUG_NO_COLOR="1", GST_DEBUG_FILE=str(self.gst_log))
        env.pop("CANTORIX_AUDIO_SINK", None)
        self.monitor = subprocess.Popen(["gdbus", "monitor", "--session"] + MPRIS,
                                        stdout=subprocess.PIPE, text=True)
        # Kept for the starts the player tried again (see report()).
        self.player_log = work / "player.log"
        with open(self.player_log, "wb") as log:
            self.player = subprocess.Popen([binary, str(playlist)], env=env,
                                           stdout=subprocess.DEVNULL, stderr=log)
        self.changes, self.failures, self.hangs, self.skips = 0, 0, 0, 0
        self.by_type = {}
        self.last_url = None
        self.settled_sample = None

    def window(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.player.poll() is None:
            shown = windows(self.player.pid)
            if shown:
                return shown[0]
            time.sleep(0.3)
        sys.exit("soak: the player's window did not appear")

    def start_run(self):
        window = self.window()
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, timeout=30)
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+p"], check=False, timeout=30)

    def keep_log(self, what):
        kept = self.work.parent / f"soak-{what}-{self.changes}.gst.log"
        if self.gst_log.exists():
            shutil.copyfile(self.gst_log, kept)
        print(f"soak: {what} after change {self.changes}; GStreamer log kept in {kept}", flush=True)

    def failed(self, boxes):
        """A box came up: the failure box. Answers it and starts the run
        again."""
        self.failures += 1
        self.keep_log("failure")
        for _ in range(10):
            for window in boxes:
                subprocess.run(["xdotool", "key", "--window", window, "Return"], check=False,
                               timeout=30)
            time.sleep(1)
            boxes = windows(self.player.pid, dialogs_only=True)
            if not boxes:
                break
        mpris("Stop")
        self.last_url = None
        mpris("Play")

    def hung(self):
        self.hangs += 1
        self.keep_log("hang")
        mpris("Stop")
        self.last_url = None
        mpris("Play")

    def changed(self, url):
        if url == self.last_url:
            return
        path = url.removeprefix("file://")
        if self.last_url is not None:
            before = self.last_url.removeprefix("file://")
            if before in self.entries and path in self.entries:
                expected = (self.entries.index(before) + 1) % len(self.entries)
                if self.entries.index(path) != expected:
                    self.skips += 1
                    print(f"soak: skipped from {before} to {path}", flush=True)
        self.last_url = url
        self.changes += 1
        kind = Path(path).suffix.lstrip(".")
        self.by_type[kind] = self.by_type.get(kind, 0) + 1
        if self.changes == self.settle:
            self.settled_sample = self.quiet_sample()
            self.last_url = None
            mpris("Play")
        elif self.changes % 100 == 0:
            rss, fds, threads = sample(self.player.pid)
            print(f"change {self.changes}: rss {rss} KiB, fds {fds}, threads {threads}",
                  flush=True)

    def quiet_sample(self):
        """The figures with the run stopped, once the player is quiet."""
        mpris("Stop")
        stopped = time.monotonic()
        figures, steady_since = sample(self.player.pid), stopped
        while time.monotonic() - stopped < QUIET_LIMIT:
            time.sleep(0.5)
            now = sample(self.player.pid)
            if now[1:] != figures[1:]:
                steady_since = time.monotonic()
            figures = now
            if time.monotonic() - steady_since >= QUIET_STEADY:
                break
        print(f"change {self.changes}, stopped: rss {figures[0]} KiB, fds {figures[1]}, "
              f"threads {figures[2]} ({describe(self.player.pid)})", flush=True)
        return figures

    def run(self):
        self.window()
        self.start_sample = sample(self.player.pid)
        self.start_run()
        pending = ""
        last_change = time.monotonic()
        last_look = time.monotonic()
        while self.changes < self.count:
            if self.player.poll() is not None:
                sys.exit(f"soak: the player ended (status {self.player.returncode})")
            ready, _, _ = select.select([self.monitor.stdout], [], [], 1.0)
            if ready:
                chunk = os.read(self.monitor.stdout.fileno(), 65536).decode(errors="replace")
                if not chunk:
                    sys.exit("soak: the D-Bus monitor ended")
                pending += chunk
                *lines, pending = pending.split("\n")
                for line in lines:
                    for url in URL.findall(line):
                        self.changed(url)
                        # After the change: the quiet sample's wait is no hang.
                        last_change = time.monotonic()
            now = time.monotonic()
            if now - last_look > 3:
                last_look = now
                boxes = windows(self.player.pid, dialogs_only=True)
                if boxes:
                    self.failed(boxes)
                    last_change = time.monotonic()
            if now - last_change > HANG_SECONDS:
                self.hung()
                last_change = time.monotonic()
        self.end_sample = self.quiet_sample()

    def report(self):
        base = self.settled_sample or self.start_sample
        end = self.end_sample
        growth = end[0] - base[0]
        print(f"item changes: {self.changes} ("
              + ", ".join(f"{k} {v}" for k, v in sorted(self.by_type.items())) + ")")
        print(f"failures: {self.failures + self.skips} ({self.failures} failed, "
              f"{self.skips} skipped); hangs: {self.hangs}")
        print(f"resident memory: start {self.start_sample[0] / 1024:.1f} MiB, after change "
              f"{self.settle} {base[0] / 1024:.1f} MiB, end {end[0] / 1024:.1f} MiB "
              f"(growth after change {self.settle}: {growth / 1024:+.2f} MiB)")
        print(f"open descriptors: start {self.start_sample[1]}, after change {self.settle} {base[1]}, "
              f"end {end[1]}")
        print(f"threads: start {self.start_sample[2]}, after change {self.settle} {base[2]}, "
              f"end {end[2]}")
        retried = self.player_log.read_text(errors="replace").count("did not move while opening")
        print(f"starts tried again after a stall: {retried} (lines in {self.player_log})")
        ok = (self.failures + self.skips == 0 and self.hangs == 0 and growth <= GROWTH_LIMIT_KIB
              and end[1] == base[1] and end[2] == base[2])
        print("soak: " + ("met" if ok else "MISSED"))
        return ok

    def close(self):
        for process in (self.player, self.monitor):
            if process.poll() is None:
                process.terminate()
        self.player.wait(30)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: soak.py BINARY COUNT [--load]")
    binary, count = sys.argv[1], int(sys.argv[2])
    load = None
    if "--load" in sys.argv[3:]:
        load = subprocess.Popen(STRESS, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        print("soak: under load: " + " ".join(STRESS), flush=True)
    work = Path(tempfile.mkdtemp(prefix="soak."))
    soak = Soak(binary, count, work)
    started = time.monotonic()
    try:
        soak.run()
    finally:
        soak.close()
        if load:
            os.killpg(load.pid, signal.SIGTERM)
            load.wait(30)
    print(f"soak: {soak.changes} changes in {(time.monotonic() - started) / 60:.1f} min; "
          f"load average {' '.join(Path('/proc/loadavg').read_text().split()[:3])}")
    return 0 if soak.report() else 1


if __name__ == "__main__":
    sys.exit(main())
