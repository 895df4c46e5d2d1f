"""A PipeWire of a test's own, as a desktop runs it today: pipewire,
wireplumber and pipewire-pulse, headless with one null sink, in private HOME,
runtime and config folders, on the run's session bus. Programs reach it
through its Pulse socket (`client_env()`); `pactl` and `wpctl` read and set
its volume. The processes stay in the run's process session, so the run's
clean-up ends them too should a test not get to stop()."""

import os
import re
import signal
import subprocess
import tempfile
from pathlib import Path

from .waiting import wait_until

SINK = "test_null"
START_TIMEOUT = 20.0

_NULL_SINK = ("context.objects = [ { factory = adapter args = { "
              "factory.name = support.null-audio-sink node.name = \"%s\" "
              "media.class = Audio/Sink audio.position = [ FL FR ] "
              "monitor.channel-volumes = true object.linger = true } } ]\n" % SINK)


class PipeWire:

    def __init__(self, parent=None):
        self.root = Path(tempfile.mkdtemp(prefix="pipewire.", dir=parent))
        self.runtime = self.root / "runtime"
        self.config = self.root / "config"
        for path in (self.root / "home", self.runtime, self.config / "pulse",
                     self.config / "pipewire" / "pipewire.conf.d"):
            path.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        # A client must never start a PulseAudio of its own instead.
        (self.config / "pulse" / "client.conf").write_text("autospawn = no\n")
        (self.config / "pipewire" / "pipewire.conf.d" / "10-null.conf").write_text(_NULL_SINK)
        self.procs = []

    def env(self):
        """The environment of the server's processes and of its tools."""
        env = dict(os.environ)
        env.update({"HOME": str(self.root / "home"), "XDG_RUNTIME_DIR": str(self.runtime),
                    "XDG_CONFIG_HOME": str(self.config)})
        env.pop("PULSE_SERVER", None)
        env.pop("PIPEWIRE_REMOTE", None)
        return env

    def client_env(self):
        """What the program under test needs to play and set the volume here."""
        return {"PULSE_SERVER": f"unix:{self.runtime}/pulse/native"}

    def _run(self, *command, check=True):
        done = subprocess.run(list(command), capture_output=True, text=True, timeout=10,
                              stdin=subprocess.DEVNULL, env=self.env())
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {done.stderr.strip()}")
        return done.stdout

    def pactl(self, *args, check=True):
        return self._run("pactl", *args, check=check)

    def wpctl(self, *args, check=True):
        return self._run("wpctl", *args, check=check)

    def sink_volume(self, sink="@DEFAULT_SINK@"):
        """The loudest channel of a sink as the Pulse side tells it, 0..65536."""
        levels = [int(v) for v in re.findall(r":\s*(\d+)\s*/", self.pactl("get-sink-volume", sink))]
        if not levels:
            raise RuntimeError(f"no volume of {sink} in pactl's answer")
        return max(levels)

    def _spawn(self, name):
        log = open(self.root / f"{name}.log", "ab")
        proc = subprocess.Popen([name], stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, env=self.env())
        log.close()
        self.procs.append(proc)
        return proc

    def _answers(self):
        return (self.pactl("info", check=False) and
                self.wpctl("get-volume", "@DEFAULT_AUDIO_SINK@", check=False))

    def start(self):
        """Start the three and wait until the Pulse side answers and the
        null sink is the default."""
        self._spawn("pipewire")
        wait_until(lambda: (self.runtime / "pipewire-0").exists(), START_TIMEOUT,
                   what="PipeWire's socket")
        self._spawn("wireplumber")
        self._spawn("pipewire-pulse")
        wait_until(self._answers, START_TIMEOUT, what="PipeWire with its null sink to answer")
        return self

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        for proc in self.procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(5)
        self.procs = []

    def log(self):
        return "".join(path.read_text(errors="replace") for path in sorted(self.root.glob("*.log")))


class WithPipeWire:
    """A test class mixin: one PipeWire for the whole class (a start costs
    about a second), in `cls.pipewire`; its log is printed when it fails to
    start. Put it before E2ETestCase among the bases."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pipewire = PipeWire(os.environ.get("E2E_WORK") or None)
        try:
            cls.pipewire.start()
        except Exception:
            print(cls.pipewire.log())
            cls.pipewire.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.pipewire.stop()
        super().tearDownClass()
