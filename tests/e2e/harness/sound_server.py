"""The run's sound server taken away and brought back: PulseAudio killed and
started again on the same socket, or its sink's module unloaded and loaded
again. start() runs the server as scripts/private_desktop.sh's
start_sound_server does; a server started here stays in the run's process
session, so the run's clean-up ends it like the one run.sh started."""

import os
import signal
import subprocess
import sys
from pathlib import Path

from . import sound
from .waiting import wait_until

START_TIMEOUT = 20.0

# The servers started here, reaped when they are killed.
_started = []


def _pactl(*args, check=True):
    done = subprocess.run(["pactl", *args], capture_output=True, text=True, timeout=10,
                          stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise RuntimeError(f"pactl {' '.join(args)} failed: {done.stderr.strip()}")
    return done


def _runtime():
    return os.environ["XDG_RUNTIME_DIR"]


def _sink_module_args():
    return [f"sink_name={sound.SINK}", f"file={_runtime()}/null.fifo",
            "use_system_clock_for_timing=yes"]


def server_pid():
    """The run's own PulseAudio (other desktops on the machine may run
    theirs): the one whose runtime folder is ours; None when none runs."""
    runtime = _runtime().encode()
    found = subprocess.run(["pgrep", "-x", "pulseaudio"], capture_output=True, text=True)
    for pid in found.stdout.split():
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if b"XDG_RUNTIME_DIR=" + runtime in environ and state != "Z":
            return int(pid)
    return None


def answers():
    return _pactl("info", check=False).returncode == 0


def kill():
    """Kill the server as a crash would (SIGKILL) and wait until it is gone,
    its process reaped, so a new one may take its place."""
    pid = server_pid()
    if pid is None:
        raise RuntimeError("no sound server of this run to kill")
    os.kill(pid, signal.SIGKILL)
    for proc in _started:
        if proc.pid == pid:
            proc.wait(10)
            _started.remove(proc)
            break
    # run.sh's shell reaps the server it started.
    wait_until(lambda: not Path(f"/proc/{pid}").exists(), 10,
               what=f"the killed sound server {pid} to be reaped")


def start():
    """Start the server again on the same socket with the same sink, made
    the default, and wait until it answers."""
    log = open(os.path.join(os.environ.get("E2E_DESKTOP_DIR", _runtime()),
                            "pulseaudio.restarted.log"), "ab")
    proc = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
         "-L", "module-pipe-sink " + " ".join(_sink_module_args()),
         "-L", "module-native-protocol-unix"],
        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    _started.append(proc)
    wait_until(lambda: proc.poll() is not None or answers(), START_TIMEOUT,
               what="the restarted sound server to answer")
    if proc.poll() is not None:
        raise RuntimeError(f"pulseaudio ended at once with status {proc.returncode}")
    _pactl("set-default-sink", sound.SINK)


def _sink_module():
    for line in _pactl("list", "short", "modules").stdout.splitlines():
        if f"sink_name={sound.SINK}" in line:
            return line.split("\t", 1)[0]
    return None


def unload_sink():
    """Unload the module of the run's only sink: the server stays, with no
    sink to play to."""
    module = _sink_module()
    if module is None:
        raise RuntimeError(f"no module of {sound.SINK} to unload")
    _pactl("unload-module", module)


def load_sink():
    _pactl("load-module", "module-pipe-sink", *_sink_module_args())
    _pactl("set-default-sink", sound.SINK)


def ensure_running():
    """After a test: a server that answers, with the run's sink as its
    default, whatever the test left behind."""
    if server_pid() is None or not answers():
        print("[e2e] the sound server had gone; starting another", file=sys.stderr)
        if server_pid() is not None:
            kill()
        start()
    elif _sink_module() is None:
        load_sink()
    # A server that has just started may not yet list its sink's volume.
    wait_until(lambda: _pactl("get-sink-volume", sound.SINK, check=False).returncode == 0,
               START_TIMEOUT, what=f"{sound.SINK} to be back")
