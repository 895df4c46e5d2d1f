"""Measures Cantorix beside Audacious in the same run and prints the figures
with their ratios and targets. bench/run starts it on a private desktop
(bench/desktop.sh); it needs DISPLAY, the session bus and PULSE_SERVER.

Each measurement is repeated --runs times, alternating which player goes
first; each figure is the median with min-max, and each ratio the ratio of
the medians. The start, memory and idle figures are taken with accessibility
off; only "all entries in" turns it on for Cantorix, whose list is read
through it (it costs start time and memory of its own).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import players  # noqa: E402
import procfs  # noqa: E402
from players import Audacious, BareWindow, BenchError, Cantorix, Files, Launched, Profile  # noqa: E402

ENTRIES = 100_000
SAMPLE = 0.1           # s between CPU samples while waiting to settle
SETTLE_WINDOW = 3.0    # settled: the first 3 s ...
SETTLE_SHARE = 0.05    # ... in which the process uses under 5 % of a core
SETTLE_TIMEOUT = 120.0
# Starts to a window, Cantorix's second start and the bare window's back to
# back, in each run: one pair swings by a third with whatever else the
# machine does in that tenth of a second; the median of several pairs taken
# together does not.
START_PAIRS = 8
IDLE_SECONDS = 10.0
PLAY_SKIP = 2.0        # start-up left out of the playing figure
PLAY_SECONDS = 10.0
ENTRIES_POLL = 0.02
AFTER_RUN_SETTLE = 15.0  # s from the end of a run (or a restore) to the idle count
RUN_LIMIT = 90.0         # s for the short run to end
STATUS_POLL = 0.25

MPRIS_NAME = "org.mpris.MediaPlayer2.cantorix"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
MPRIS_PLAYER = "org.mpris.MediaPlayer2.Player"
MPRIS_ROOT = "org.mpris.MediaPlayer2"


class Bench:
    def __init__(self, args):
        self.work = Path(tempfile.mkdtemp(prefix="cantorix-bench-"))
        self.cache = self.work / "cache"
        self.cache.mkdir()
        self.logs = self.work / "logs"
        self.logs.mkdir()
        self.map_watch = args.map_watch
        self.cantorix = Cantorix(args.cantorix)
        self.audacious = Audacious()
        self.bare = BareWindow(args.bare_window)
        self.files = None
        self.values = {}  # (figure, column) -> [values]
        self.loads = {}   # figure -> [1-minute load averages when measured]
        self.log_count = 0
        self.templates = {}  # player name -> the profile an earlier start left
        self.failures = []   # measurements that failed once and were repeated
        self.after_run_wakers = {}  # (player, where) -> {what woke: count over all runs}

    # --- bookkeeping ------------------------------------------------------
    def record(self, column, figures):
        load = procfs.load_average()
        for figure, value in figures.items():
            self.values.setdefault((figure, column), []).append(value)
            self.loads.setdefault(figure, []).append(load)

    def log_path(self, name):
        self.log_count += 1
        return self.logs / f"{self.log_count:03d}-{name}.log"

    def start(self, player, profile, env_extra=None, accessible=False):
        env = players.base_env(accessible)
        env.update(profile.env(self.cache))
        env.update(env_extra or {})
        return Launched(self.map_watch, player.argv(), env, self.log_path(player.name))

    def last_list(self, player):
        return self.files.ply if player is self.cantorix else self.files.m3u

    # --- measurements -----------------------------------------------------
    def wait_settled(self, run):
        """Samples the process's CPU time until it has settled. A stretch of
        SETTLE_WINDOW counts as quiet when the process used under
        SETTLE_SHARE of a core in each SAMPLE of it, so that a burst of
        start-up work inside it is not averaged away; windows start at the
        first mapped window at the earliest. Returns (mapped, settled, CPU time
        until settled, settled by the window's average alone), in seconds."""
        times, totals, counters, busy, spent = [], [], [], [], []
        strict = average = first = None
        next_tick = time.monotonic()
        while strict is None:
            now = time.monotonic()
            if now < next_tick:
                run.read_reports(next_tick - now)
                continue
            run.check_running()
            next_tick += SAMPLE
            sample = procfs.read_counters(run.pid)
            if times:
                used = procfs.usage_between(counters[-1], sample).cpu_ms / 1000
                busy.append(used >= SETTLE_SHARE * (now - times[-1]))
                spent.append(spent[-1] + used)
            else:
                busy.append(False)
                spent.append(0.0)
            times.append(now)
            totals.append(procfs.cpu_seconds(run.pid))
            counters.append(sample)
            if now - run.t0 > SETTLE_TIMEOUT:
                raise BenchError(f"no window or no quiet {SETTLE_WINDOW:.0f} s within "
                                 f"{SETTLE_TIMEOUT:.0f} s")
            if run.mapped is None:
                continue
            if first is None:
                first = next(i for i, t in enumerate(times) if t >= run.t0 + run.mapped)
                s_i = a_i = first
            # Each candidate start is judged once the window after it is over.
            while average is None and now - times[a_i] >= SETTLE_WINDOW:
                j = window_end(times, a_i)
                if spent[j] - spent[a_i] < SETTLE_SHARE * (times[j] - times[a_i]):
                    average = a_i
                else:
                    a_i += 1
            while strict is None and now - times[s_i] >= SETTLE_WINDOW:
                j = window_end(times, s_i)
                busy_slices = [k for k in range(s_i + 1, j + 1) if busy[k]]
                if not busy_slices:
                    strict = s_i
                else:
                    s_i = busy_slices[-1]
        return (run.mapped, times[strict] - run.t0, totals[strict],
                times[average] - run.t0 if average is not None else float("nan"))

    def idle(self, run):
        """(CPU ms, context switches) over IDLE_SECONDS, scaled to 10 s."""
        before, t_before = procfs.read_counters(run.pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        after, t_after = procfs.read_counters(run.pid), time.monotonic()
        run.check_running()
        usage = procfs.usage_between(before, after)
        if usage.lost_threads:
            print(f"bench: note: {usage.lost_threads} thread(s) ended while idling",
                  file=sys.stderr)
        scale = 10.0 / (t_after - t_before)
        return usage.cpu_ms * scale, usage.switches * scale

    def start_run(self, player, which, idle=True):
        """A start with empty settings ("empty"), with only a last list
        ("list") or with the settings an earlier start left ("again"): the
        window, the settling and memory, and idling after it."""
        # The bare window keeps no settings: each of its starts is alike.
        template = self.templates.get(player.name) if which == "again" else None
        profile = Profile(self.work, template)
        if which == "list":
            player.prepare(profile, self.last_list(player))
        run = self.start(player, profile)
        try:
            mapped, settled, cpu, by_average = self.wait_settled(run)
            rss, hwm = procfs.memory_kib(run.pid)
            figures = {f"start_{which}": mapped, f"settled_{which}": settled,
                       f"settled_cpu_{which}": cpu, f"settled_average_{which}": by_average,
                       f"rss_{which}": rss / 1024, f"hwm_{which}": hwm / 1024}
            if idle and which != "again":
                figures[f"idle_cpu_{which}"], figures[f"idle_switches_{which}"] = self.idle(run)
        finally:
            run.stop()
            profile.remove()
        return figures

    def start_to_window(self, player):
        """Seconds from the start to the first mapped window, with the
        settings an earlier start left (the bare window keeps none); the
        player is stopped as soon as its window is up."""
        profile = Profile(self.work, self.templates.get(player.name))
        run = self.start(player, profile)
        try:
            while run.mapped is None:
                run.check_running()
                if time.monotonic() - run.t0 > SETTLE_TIMEOUT:
                    raise BenchError(f"no window within {SETTLE_TIMEOUT:.0f} s")
                run.read_reports(0.05)
            return run.mapped
        finally:
            run.stop()
            profile.remove()

    def start_ratio(self):
        """Cantorix's second start to a window over the bare window's start:
        the median over START_PAIRS pairs started back to back, which comes
        first alternating."""
        ratios = []
        for k in range(START_PAIRS):
            order = (self.cantorix, self.bare) if k % 2 == 0 else (self.bare, self.cantorix)
            mapped = {player.name: self.start_to_window(player) for player in order}
            ratios.append(mapped[self.cantorix.name] / mapped[self.bare.name])
        return statistics.median(ratios)

    def make_template(self, player):
        """The settings a first start with empty settings leaves behind."""
        profile = Profile(self.work)
        run = self.start(player, profile)
        try:
            self.wait_settled(run)
        finally:
            run.stop()
        self.templates[player.name] = profile

    def entries_run(self, player):
        """Seconds from the start until the list shows every entry: the
        entries are all in and the window is on screen."""
        profile = Profile(self.work)
        player.prepare(profile, self.last_list(player))
        player.start_entries_probe()
        run = self.start(player, profile, accessible=player is self.cantorix)
        try:
            # Asked only once the window is up: Audacious can abort when its
            # playlist is asked for that early.
            while run.mapped is None:
                run.check_running()
                if time.monotonic() - run.t0 > SETTLE_TIMEOUT:
                    raise BenchError(f"{player.name} did not map a window")
                run.read_reports(0.1)
            first = True
            while player.entries_shown(run) != self.files.entries:
                first = False
                run.check_running()
                if time.monotonic() - run.t0 > SETTLE_TIMEOUT:
                    raise BenchError(f"{player.name} did not show {self.files.entries} entries")
                time.sleep(ENTRIES_POLL)
            # When the first look finds them all, they came with the window.
            entries = run.mapped if first else time.monotonic() - run.t0
            return {"entries": entries, "start_list_accessible": run.mapped}
        finally:
            run.stop()
            profile.remove()

    def cpu_while_playing(self, pid, is_playing):
        """CPU ms per 10 s of `pid` from PLAY_SKIP to PLAY_SKIP + PLAY_SECONDS
        after its stream reached the sound server. Cantorix pauses 1.5 to
        2.5 s before each item by design; counting from the request would
        put its pipeline's start-up into the figure and gst-launch's not."""
        deadline = time.monotonic() + 10
        while playing_streams() < 1:
            if time.monotonic() > deadline:
                raise BenchError(f"process {pid} did not reach the sound server")
            time.sleep(0.05)
        started_at = time.monotonic()
        time.sleep(max(0.0, started_at + PLAY_SKIP - time.monotonic()))
        before, t_before = procfs.read_counters(pid), time.monotonic()
        time.sleep(PLAY_SECONDS)
        after, t_after = procfs.read_counters(pid), time.monotonic()
        if not is_playing():
            raise BenchError(f"process {pid} was no longer playing at the end of the measurement")
        return procfs.usage_between(before, after).cpu_ms * 10.0 / (t_after - t_before)

    def play_run_cantorix(self):
        mpris = Mpris()
        status = mpris.status
        profile = Profile(self.work)
        self.cantorix.prepare(profile, self.files.song_ply)
        run = self.start(self.cantorix, profile, {"CANTORIX_AUDIO_SINK": "pulsesink"})
        try:
            deadline = time.monotonic() + 30
            while run.mapped is None or status() is None:
                run.read_reports(0.05)
                run.check_running()
                if time.monotonic() > deadline:
                    raise BenchError("Cantorix did not come up on MPRIS")
            asked_at = time.monotonic()
            mpris.call(MPRIS_PLAYER, "Play")
            while status() != "Playing":
                if time.monotonic() - asked_at > PLAY_SKIP:
                    raise BenchError("Cantorix did not start playing")
                time.sleep(0.05)
            playing_ms = self.cpu_while_playing(run.pid, lambda: status() == "Playing")
            streams = playing_streams()
        finally:
            run.stop()
            profile.remove()
        if streams < 1:
            raise BenchError("Cantorix played, but not to the sound server")
        return {"play_cpu": playing_ms}

    def play_run_gst(self):
        profile = Profile(self.work)
        env = players.base_env(False)
        env.update(profile.env(self.cache))
        log = open(self.log_path("gst-launch"), "ab")
        proc = subprocess.Popen(["gst-launch-1.0", "-q", "playbin3",
                                 f"uri={self.files.song.as_uri()}", "audio-sink=pulsesink"],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
        try:
            playing_ms = self.cpu_while_playing(proc.pid, lambda: proc.poll() is None)
            streams = playing_streams()
        finally:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            log.close()
            profile.remove()
        if streams < 1:
            raise BenchError("gst-launch-1.0 played, but not to the sound server")
        return {"play_cpu": playing_ms}

    def idle_after_run(self, run, player, where):
        """Waits AFTER_RUN_SETTLE, then counts over IDLE_SECONDS: CPU ms and
        the wake-ups of the threads alive throughout, both per 10 s, and the
        threads that started or ended meanwhile."""
        time.sleep(AFTER_RUN_SETTLE)
        run.check_running()
        before, t_before = procfs.read_counters(run.pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        after, t_after = procfs.read_counters(run.pid), time.monotonic()
        run.check_running()
        usage = procfs.usage_between(before, after)
        scale = 10.0 / (t_after - t_before)
        wakers = self.after_run_wakers.setdefault((player.name, where), {})
        for name, count in usage.kept_switches.items():
            wakers[name] = wakers.get(name, 0) + count
        for what, names in (("started", usage.started), ("ended", usage.ended)):
            for name in names:
                key = f"{name} ({what})"
                wakers[key] = wakers.get(key, 0) + 1
        return {f"idle_cpu_after_{where}": usage.cpu_ms * scale,
                f"idle_switches_after_{where}": usage.kept_total() * scale,
                f"idle_threads_after_{where}": len(usage.started) + len(usage.ended)}

    def after_run_cantorix(self):
        """Ctrl+P plays the short list to its end and sends the window to the
        tray; idling there, then with the window shown again (Restore, as
        the tray menu's, through the media controls)."""
        mpris = Mpris()
        profile = Profile(self.work)
        self.cantorix.prepare(profile, self.files.run_ply)
        run = self.start(self.cantorix, profile)
        try:
            self.wait_settled(run)
            windows = visible_windows(run.pid)
            if len(windows) != 1:
                raise BenchError(f"Cantorix showed {len(windows)} windows before the run, not 1")
            window = windows[0]
            xdotool("windowactivate", "--sync", window)
            xdotool("key", "--clearmodifiers", "ctrl+p")
            wait_for(run, lambda: mpris.status() == "Playing", 5,
                     "Cantorix did not start on Ctrl+P")
            wait_for(run, lambda: mpris.status() == "Stopped", RUN_LIMIT, "the run did not end")
            shown = visible_windows(run.pid)
            if window in shown or not shown:
                raise BenchError("the run did not send Cantorix's window to the tray")
            figures = self.idle_after_run(run, self.cantorix, "tray")
            mpris.call(MPRIS_ROOT, "Raise")
            wait_for(run, lambda: window in visible_windows(run.pid), 5,
                     "Restore did not show Cantorix's window")
            figures.update(self.idle_after_run(run, self.cantorix, "window"))
        finally:
            run.stop()
            profile.remove()
        return figures

    def after_run_audacious(self):
        """The same run in Audacious's window (it shows no tray icon unless
        its plugin is turned on)."""
        profile = Profile(self.work)
        self.audacious.prepare(profile, self.files.run_m3u)
        run = self.start(self.audacious, profile)
        try:
            self.wait_settled(run)
            audtool("--playback-play")
            wait_for(run, lambda: audtool("--playback-status") == "playing", 10,
                     "Audacious did not start playing")
            wait_for(run, lambda: audtool("--playback-status") == "stopped", RUN_LIMIT,
                     "Audacious's run did not end")
            return self.idle_after_run(run, self.audacious, "window")
        finally:
            run.stop()
            profile.remove()

    def retried(self, measure):
        """Runs a measurement, and once more when it fails (a player can
        crash); failures are listed under the table."""
        try:
            return measure()
        except BenchError as error:
            self.failures.append(str(error))
            print(f"bench: {error}; measuring once more", file=sys.stderr)
            return measure()

    # --- the whole run ----------------------------------------------------
    def run(self, runs):
        began = time.monotonic()
        print(f"bench: making {ENTRIES:,} hard-linked MP3 files and the playlists",
              file=sys.stderr)
        self.files = Files(self.work / "files", ENTRIES)
        # Warm the file cache and the shared caches; nothing of this counts.
        print("bench: warming up", file=sys.stderr)
        for player in (self.cantorix, self.audacious):
            self.make_template(player)
            for which in ("empty", "list", "again"):
                self.start_run(player, which, idle=False)
        self.start_run(self.bare, "again", idle=False)
        self.play_run_gst()
        pair = (self.cantorix, self.audacious)
        for n in range(runs):
            print(f"bench: run {n + 1} of {runs}", file=sys.stderr)
            order = pair if n % 2 == 0 else pair[::-1]
            for which in ("empty", "again", "list"):
                for player in order:
                    self.record(player.name, self.retried(lambda: self.start_run(player, which)))
            # The floor, measured beside the second starts: what Cantorix
            # holds beyond a bare Qt window in this run.
            bare = self.retried(lambda: self.start_run(self.bare, "again"))
            self.record(self.bare.name, bare)
            ours_rss = self.values[("rss_again", self.cantorix.name)][-1]
            self.record(self.cantorix.name, {
                "rss_over_bare": ours_rss - bare["rss_again"],
                "start_over_bare": self.retried(self.start_ratio)})
            for player in order:
                self.record(player.name, self.retried(lambda: self.entries_run(player)))
            plays = [(self.cantorix.name, self.play_run_cantorix),
                     ("gst-launch", self.play_run_gst)]
            for column, play in plays if n % 2 == 0 else plays[::-1]:
                self.record(column, self.retried(play))
            afters = {self.cantorix: self.after_run_cantorix,
                      self.audacious: self.after_run_audacious}
            for player in order:
                self.record(player.name, self.retried(afters[player]))
        return time.monotonic() - began


class Mpris:
    """Cantorix's media controls on the session bus."""

    def __init__(self):
        from gi.repository import Gio, GLib
        self.gio, self.glib = Gio, GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def status(self):
        """PlaybackStatus, or None while the controls cannot be reached."""
        try:
            reply = self.bus.call_sync(
                MPRIS_NAME, MPRIS_PATH, "org.freedesktop.DBus.Properties", "Get",
                self.glib.Variant("(ss)", (MPRIS_PLAYER, "PlaybackStatus")),
                self.glib.VariantType("(v)"), self.gio.DBusCallFlags.NONE, 2000, None)
            return reply.unpack()[0]
        except self.glib.Error:
            return None

    def call(self, interface, method):
        self.bus.call_sync(MPRIS_NAME, MPRIS_PATH, interface, method, None, None,
                           self.gio.DBusCallFlags.NONE, 5000, None)


def xdotool(*args):
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=10, stdin=subprocess.DEVNULL)
    return done.stdout


def visible_windows(pid):
    """The process's mapped windows: its main window, or its tray icon."""
    found = xdotool("search", "--all", "--onlyvisible", "--pid", pid).split()
    return [int(w) for w in found if w.isdigit()]


def audtool(*args):
    done = subprocess.run(["audtool", *args], capture_output=True, text=True, timeout=10,
                          stdin=subprocess.DEVNULL)
    return done.stdout.strip()


def wait_for(run, condition, limit, failure):
    """Polls `condition` every STATUS_POLL until it holds; BenchError after `limit` s."""
    deadline = time.monotonic() + limit
    while not condition():
        run.check_running()
        if time.monotonic() > deadline:
            raise BenchError(failure)
        time.sleep(STATUS_POLL)


def window_end(times, start):
    """The first sample at least SETTLE_WINDOW after sample `start`."""
    return next(k for k in range(start, len(times)) if times[k] - times[start] >= SETTLE_WINDOW)


# --- the table ---------------------------------------------------------------
LIST = f"{ENTRIES:,} entries"
# (figure, label, unit, decimals, target): target ("ratio", x) is at most x
# times the other column's median, ("at most", x) at most x itself.
ROWS = [
    ("start_empty", "Start to a window, empty settings", "s", 3, ("ratio", 0.5)),
    ("start_again", "Start to a window, second start", "s", 3, None),
    ("start_list", f"Start to a window, last list of {LIST}", "s", 3, None),
    ("entries", f"Start with {LIST}: all entries in", "s", 3, ("ratio", 0.25)),
    ("settled_list", "... settled", "s", 2, ("ratio", 0.1)),
    ("settled_cpu_list", "... CPU time used until settled", "s", 2, ("ratio", 0.1)),
    ("rss_empty", "Resident memory (VmRSS), empty", "MiB", 1, ("ratio", 0.6)),
    ("hwm_empty", "Peak resident memory (VmHWM), empty", "MiB", 1, ("ratio", 0.6)),
    ("rss_again", "Resident memory (VmRSS), second start", "MiB", 1, None),
    ("rss_over_bare", "... over a bare Qt window in the same run", "MiB", 1, ("at most", 4)),
    ("start_over_bare", "Second start to a window over a bare Qt window's", "x", 2,
     ("at most", 1.1)),
    ("rss_list", f"Resident memory (VmRSS), {LIST}", "MiB", 1, ("ratio", 0.5)),
    ("hwm_list", f"Peak resident memory (VmHWM), {LIST}", "MiB", 1, ("ratio", 0.5)),
    ("idle_cpu_empty", "Idle, empty list: CPU per 10 s", "ms", 2, ("at most", 1)),
    ("idle_switches_empty", "Idle, empty list: context switches per 10 s", "", 0, ("at most", 5)),
    ("idle_cpu_list", f"Idle, {LIST}: CPU per 10 s", "ms", 2, ("at most", 1)),
    ("idle_switches_list", f"Idle, {LIST}: context switches per 10 s", "", 0, ("at most", 5)),
    ("play_cpu", "Playing an MP3: CPU per 10 s (vs gst-launch)", "ms", 1, ("ratio", 1.1)),
    ("idle_cpu_after_tray", "Idle after a run, in the tray: CPU per 10 s", "ms", 2,
     ("at most", 1)),
    ("idle_switches_after_tray", "... wake-ups per 10 s", "", 0, ("at most", 0)),
    ("idle_threads_after_tray", "... threads started or ended in the 10 s", "", 0,
     ("at most", 0)),
    ("idle_cpu_after_window", "Idle after a run, window shown: CPU per 10 s", "ms", 2,
     ("at most", 1)),
    ("idle_switches_after_window", "... wake-ups per 10 s", "", 0, ("at most", 0)),
    ("idle_threads_after_window", "... threads started or ended in the 10 s", "", 0,
     ("at most", 0)),
]
# Figures the other player has no counterpart of: Audacious shows no tray
# icon unless its plugin is turned on.
NOT_COMPARED = {"idle_cpu_after_tray", "idle_switches_after_tray", "idle_threads_after_tray",
                "rss_over_bare", "start_over_bare"}


def spread(values, unit, decimals):
    if not values:
        return "-"
    median = statistics.median(values)
    text = f"{median:.{decimals}f}{' ' + unit if unit else ''}"
    return f"{text} ({min(values):.{decimals}f}-{max(values):.{decimals}f})"


def table(bench, other_name):
    """Prints the table; returns the labels of the figures that miss their target."""
    missed = []
    header = (f"{'figure':<48} {'Cantorix':<26} {other_name:<26} {'ratio':>6}  "
              f"{'target':<12} {'met':<4} load")
    print(header)
    print("-" * len(header))
    for figure, label, unit, decimals, target in ROWS:
        ours = bench.values.get((figure, "Cantorix"), [])
        theirs_column = "gst-launch" if figure == "play_cpu" else "Audacious"
        theirs = bench.values.get((figure, theirs_column), [])
        theirs_text = "n/a" if figure in NOT_COMPARED else spread(theirs, unit, decimals)
        ratio = ""
        if ours and theirs and statistics.median(theirs) > 0:
            ratio = f"{statistics.median(ours) / statistics.median(theirs):.2f}"
        met, target_text = "", ""
        if target and ours:
            kind, limit = target
            if kind == "ratio":
                target_text = f"<= {limit} x"
                ok = bool(ratio) and float(ratio) <= limit
            else:
                target_text = f"<= {limit}{' ' + unit if unit else ''}"
                ok = statistics.median(ours) <= limit
            met = "yes" if ok else "NO"
            if not ok:
                missed.append(label)
        loads = bench.loads.get(figure, [])
        load = f"{min(loads):.2f}-{max(loads):.2f}" if loads else ""
        print(f"{label:<48} {spread(ours, unit, decimals):<26} "
              f"{theirs_text:<26} {ratio:>6}  {target_text:<12} {met:<4} "
              f"{load}")
    return missed


def playing_streams():
    """How many streams play to the sound server now."""
    done = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True,
                          text=True, timeout=10, stdin=subprocess.DEVNULL)
    return len([line for line in done.stdout.splitlines() if line.strip()])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cantorix", required=True)
    parser.add_argument("--map-watch", required=True)
    parser.add_argument("--bare-window", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"):
        if not os.environ.get(key):
            print(f"bench: {key} is not set; run through bench/run", file=sys.stderr)
            return 2

    bench = Bench(args)
    load_before = os.getloadavg()
    try:
        took = bench.run(max(1, args.runs))
    except BenchError as error:
        print(f"bench: {error}", file=sys.stderr)
        for log in sorted(bench.logs.iterdir())[-2:]:
            print(f"--- {log.name}:\n{log.read_text(errors='replace')[-3000:]}", file=sys.stderr)
        return 2
    finally:
        subprocess.run(["rm", "-rf", "--", str(bench.work)], check=False)
    load_after = os.getloadavg()

    other = players.version_of(["audacious", "--version"]).replace(" (Debian package)", "")
    print()
    print(f"Cantorix beside {other}: median (min-max) of {args.runs} runs each; "
          f"the ratio is Cantorix's median over the other's.")
    missed = table(bench, other)
    print()
    print("Each start has a fresh HOME and empty settings, or only a last list (Cantorix: "
          "Last List, a .ply; Audacious: the .m3u's entries as its saved playlist), or for a "
          "second start a copy of the settings a first start left (Audacious: with its plugin "
          "registry).")
    print("Start: from fork to the first mapped top-level window of the process. Start, "
          "settling, memory and idling with accessibility off.")
    print("All entries in: the list holds every entry and the window is mapped; read through "
          "accessibility (Cantorix, on for that start only) and audtool --playlist-length "
          "(Audacious), every 20 ms.")
    print(f"Settled: the start of the first {SETTLE_WINDOW:.0f} s, from the window on, in each "
          f"{SAMPLE} s of which the process used under {SETTLE_SHARE:.0%} of a core; CPU time "
          "until then includes the children it waited for. Memory: VmRSS and VmHWM when "
          "settled. Idle: the 10 s after that, nothing playing, window shown.")
    print("Playing: each player's CPU over 10 s, from 2 s after its stream reached the sound "
          "server (Cantorix pauses 1.5-2.5 s before each item), both to the same PulseAudio "
          "sink (pulsesink); the other column is gst-launch-1.0 playbin3.")
    print(f"Idle after a run: a list of {players.RUN_FILES} WAV files of "
          f"{players.RUN_FILE_SECONDS} s played to its end (Cantorix: Ctrl+P, which sends the "
          f"window to the tray; Audacious: audtool --playback-play), then {AFTER_RUN_SETTLE:.0f} s "
          f"of rest before {IDLE_SECONDS:.0f} s of counting. Wake-ups: the context switches "
          "(voluntary and not) of the threads alive at both ends; a thread that started or ended "
          "counts apart. Cantorix is counted in the tray, then its window is shown again "
          f"(Restore, through its media controls) and counted {AFTER_RUN_SETTLE:.0f} s later; "
          "Audacious shows no tray icon unless its plugin is on (n/a).")
    for (name, where), wakers in sorted(bench.after_run_wakers.items()):
        if wakers:
            listed = ", ".join(f"{what} {count}" for what, count in
                               sorted(wakers.items(), key=lambda item: -item[1]))
            print(f"What woke {name} after a run ({where}), over all runs: {listed}.")
    print(f"The bare Qt window (bench/bare_window: a menu bar, a list view, a status line) "
          f"held {spread(bench.values.get(('rss_again', bench.bare.name), []), 'MiB', 1)} "
          "resident at its start, measured as the second starts are. Start over it: in each run, "
          f"the median of {START_PAIRS} pairs of starts to a window back to back (Cantorix's "
          "second start, the bare window's), the first of a pair alternating.")
    notes = [("settled_average_list", "settled by the 3 s average alone, 100,000 entries", "s", 2),
             ("start_list_accessible", "start to a window, 100,000 entries, accessibility on",
              "s", 3)]
    for figure, label, unit, decimals in notes:
        print(f"For comparison, {label}: Cantorix "
              f"{spread(bench.values.get((figure, 'Cantorix'), []), unit, decimals)}, Audacious "
              f"{spread(bench.values.get((figure, 'Audacious'), []), unit, decimals)}.")
    print(f"Machine: {os.cpu_count()} cores; load average (1/5/15 min) before "
          f"{' '.join(f'{x:.2f}' for x in load_before)}, after "
          f"{' '.join(f'{x:.2f}' for x in load_after)}; the \"load\" column is the 1-minute load "
          f"when each figure was taken. Only ratios from one run compare.")
    print(f"This comparison took {took:.0f} s.")
    for failure in bench.failures:
        print(f"Measured again after a failure: {failure}")
    if missed:
        print(f"Missed: {len(missed)} of the targets: " + "; ".join(missed))
    else:
        print("Every target is met.")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
