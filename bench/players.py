"""The players under measurement, their test files and their starts.

Every start gets a fresh profile (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME), so
settings never carry over from one run to the next; XDG_CACHE_HOME is shared
by all runs and warmed before measuring, as a cache is on a used machine
(GStreamer keeps its plugin registry there and rebuilds it, about 0.6 s,
whenever the folder is new). XDG_RUNTIME_DIR, the display, the session bus and
the sound server are the desktop's (bench/desktop.sh).
"""

import os
import re
import select
import shutil
import signal
import subprocess
import time
import urllib.parse
from pathlib import Path

# ext4 allows 65,000 links to one file.
LINKS_PER_FILE = 50_000
# The run before the idling after a run: with Cantorix's pause of 1.5 to
# 2.5 s before each item it lasts about 20 s, so that what Qt does once, 30 s
# after the window was last drawn at the start (QPixmapCache's check, its
# image threads ending), is over before the counting begins.
RUN_FILES = 4
RUN_FILE_SECONDS = 3


class BenchError(RuntimeError):
    pass


def run_quiet(*argv, timeout=60):
    subprocess.run(argv, check=True, timeout=timeout, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Files:
    """The music and the playlists, made once per bench run under `root`."""

    def __init__(self, root, entries):
        self.root = Path(root)
        self.entries = entries
        media = self.root / "media"
        media.mkdir(parents=True)
        tone_wav = self.root / "tone.wav"
        run_quiet("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(tone_wav),
                  "synth", "1", "sine", "440")
        self.tone = self.root / "tone.mp3"
        run_quiet("lame", "--quiet", str(tone_wav), str(self.tone))
        # The song that is played: 20 s, so that 2 s of start-up and 10 s of
        # measuring fit with room to spare.
        song_wav = self.root / "song.wav"
        run_quiet("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(song_wav),
                  "synth", "20", "pinknoise", "vol", "0.5")
        self.song = self.root / "song.mp3"
        run_quiet("lame", "--quiet", str(song_wav), str(self.song))

        # Hard links of one short file: each entry is a real, readable MP3.
        self.paths = []
        for i in range(entries):
            source = self.root / f"tone{i // LINKS_PER_FILE}.mp3"
            if i % LINKS_PER_FILE == 0:
                shutil.copyfile(self.tone, source)
            path = media / f"{i:06d} - Some Artist - A Song Title.mp3"
            os.link(source, path)
            self.paths.append(str(path))
        self.ply = self.root / "list.ply"
        self.ply.write_bytes("".join(f"{p}\r\n" for p in self.paths).encode())
        self.m3u = self.root / "list.m3u"
        self.m3u.write_bytes("".join(f"{p}\n" for p in self.paths).encode())
        self.song_ply = self.root / "song.ply"
        self.song_ply.write_bytes(f"{self.song}\r\n".encode())

        # The run that is idled after: a few short WAV files, played to their
        # end (see RUN_FILES).
        run_media = self.root / "run"
        run_media.mkdir()
        self.run_files = []
        for i in range(RUN_FILES):
            path = run_media / f"Run {i + 1}.wav"
            run_quiet("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(path),
                      "synth", str(RUN_FILE_SECONDS), "sine", str(440 + 110 * i), "vol", "0.5")
            self.run_files.append(path)
        self.run_ply = self.root / "run.ply"
        self.run_ply.write_bytes("".join(f"{p}\r\n" for p in self.run_files).encode())
        self.run_m3u = self.root / "run.m3u"
        self.run_m3u.write_bytes("".join(f"{p}\n" for p in self.run_files).encode())


class Profile:
    """A fresh set of per-user folders: empty, or a copy of `template`'s."""

    count = 0

    def __init__(self, root, template=None):
        Profile.count += 1
        self.folder = Path(root) / f"profile{Profile.count}"
        self.home = self.folder / "home"
        self.config = self.folder / "config"
        self.data = self.folder / "data"
        if template is not None:
            shutil.copytree(template.folder, self.folder, symlinks=True)
        for path in (self.home, self.config, self.data):
            path.mkdir(parents=True, exist_ok=True)

    def env(self, cache):
        return {"HOME": str(self.home), "XDG_CONFIG_HOME": str(self.config),
                "XDG_DATA_HOME": str(self.data), "XDG_CACHE_HOME": str(cache)}

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Launched:
    """One start of a player through map_watch, which reports the start and
    the first mapped window on its standard output."""

    def __init__(self, map_watch, argv, env, log_path):
        self.log = open(log_path, "ab")
        self.argv0 = argv[0]
        self.proc = subprocess.Popen([str(map_watch), *argv], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=self.log, env=env)
        self.fd = self.proc.stdout.fileno()
        os.set_blocking(self.fd, False)
        self.buffer = b""
        self.eof = False
        self.pid = None
        self.t0 = None
        self.mapped = None  # seconds from the start to the first mapped window
        self.exited = None
        deadline = time.monotonic() + 10
        while self.pid is None:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise BenchError(f"map_watch did not start {argv[0]}")
            self.read_reports(0.1)

    def read_reports(self, timeout):
        """Waits up to `timeout` s for a report and takes in what came."""
        if self.eof:
            time.sleep(max(0.0, timeout))
            return
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return
        try:
            chunk = os.read(self.fd, 4096)
        except BlockingIOError:
            return
        self.eof = not chunk
        self.buffer += chunk
        *lines, self.buffer = self.buffer.split(b"\n")
        for line in lines:
            words = line.decode().split()
            if words[:1] == ["start"]:
                self.pid, self.t0 = int(words[1]), float(words[2])
            elif words[:1] == ["mapped"]:
                self.mapped = float(words[1])
            elif words[:1] == ["exited"]:
                self.exited = int(words[1])

    def check_running(self):
        if self.exited is not None or self.proc.poll() is not None:
            self.log.flush()
            lines = Path(self.log.name).read_text(errors="replace").strip().splitlines()
            said = f": {lines[-1]}" if lines else ""
            raise BenchError(f"{Path(self.argv0).name} (pid {self.pid}) ended early{said}")

    def stop(self):
        """TERM, up to 5 s to end, then KILL; map_watch reaps the player."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if self.proc.poll() is not None:
                break
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                continue
        self.proc.stdout.close()
        self.log.close()


def base_env(accessible):
    env = dict(os.environ)
    for key in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "CANTORIX_AUDIO_SINK",
                "GTK_MODULES", "QT_QPA_PLATFORM"):
        env.pop(key, None)
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return env


class Cantorix:
    name = "Cantorix"

    def __init__(self, binary):
        self.binary = str(binary)

    def argv(self):
        return [self.binary]

    def prepare(self, profile, last_list=None):
        """Empty settings, or only a last list (which is loaded at start)."""
        if last_list is None:
            return
        value = str(last_list)
        if not re.fullmatch(r"[A-Za-z0-9/._-]+", value):
            value = '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
        folder = profile.config / "cantorix"
        folder.mkdir(parents=True)
        (folder / "Cantorix.ini").write_text(f"[Settings]\nLast%20List={value}\n")

    def entries_shown(self, run):
        """How many entries the list shows, read through accessibility; None
        while it cannot be read yet."""
        return self._accessible.count(run.pid)

    def start_entries_probe(self):
        from accessible_list import AccessibleList
        self._accessible = AccessibleList("Playlist")


class BareWindow:
    """The floor: a bare Qt Widgets window with a menu and a list view
    (bench/bare_window), which pays what any such Qt program pays here."""
    name = "Bare window"

    def __init__(self, binary):
        self.binary = str(binary)

    def argv(self):
        return [self.binary]

    def prepare(self, profile, last_list=None):
        pass


class Audacious:
    name = "Audacious"

    def argv(self):
        return ["audacious"]

    def prepare(self, profile, last_list=None):
        """Empty settings, or only a last playlist: the .m3u's entries as
        Audacious keeps a playlist it has not read the files of yet (as after
        opening the .m3u), so at start it reads each file's details."""
        if last_list is None:
            return
        folder = profile.config / "audacious" / "playlists"
        folder.mkdir(parents=True)
        lines = ["title=bench"]
        with open(last_list, encoding="utf-8") as f:
            lines += ["uri=file://" + urllib.parse.quote(line.rstrip("\r\n"))
                      for line in f if line.strip()]
        (folder / "1000.audpl").write_text("\n".join(lines) + "\n")
        (folder / "order").write_text("1000")

    def entries_shown(self, run):
        done = subprocess.run(["audtool", "--playlist-length"], capture_output=True, text=True,
                              timeout=10, stdin=subprocess.DEVNULL)
        if done.returncode != 0 or not done.stdout.strip().isdigit():
            return None
        return int(done.stdout)

    def start_entries_probe(self):
        pass


def version_of(argv):
    try:
        done = subprocess.run(argv, capture_output=True, text=True, timeout=10)
        return (done.stdout or done.stderr).splitlines()[0].strip()
    except (OSError, IndexError, subprocess.SubprocessError):
        return "?"
