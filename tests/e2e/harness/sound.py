"""The run's sound server (run.sh starts it): the sink the program plays to
and whose volume is its master volume, read and set with pactl."""

import os
import re
import subprocess
from fractions import Fraction

SINK = "cantorix_null"
MAXIMUM = 65536  # the server's 100 %, the master volume's maximum


def _pactl(*args):
    done = subprocess.run(["pactl", *args], capture_output=True, text=True, timeout=10,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"pactl {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def client_env():
    """What a program needs to reach the run's server: its socket, named
    outright, so a start with another HOME or runtime folder still finds it."""
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if not runtime:
        raise RuntimeError("XDG_RUNTIME_DIR is not set: run the tests through tests/e2e/run.sh")
    socket = os.path.join(runtime, "pulse", "native")
    if not os.path.exists(socket):
        raise RuntimeError(f"no sound server socket at {socket}")
    return {"XDG_RUNTIME_DIR": runtime, "PULSE_SERVER": f"unix:{socket}"}


def slider_to_volume(value):
    """The sink volume a slider value 0..100 stands for, halves to even."""
    return round(Fraction(value * MAXIMUM, 100))


def sink_volume():
    """The loudest channel of the sink, 0..65536 (and above when amplified)."""
    levels = [int(v) for v in re.findall(r":\s*(\d+)\s*/", _pactl("get-sink-volume", SINK))]
    if not levels:
        raise RuntimeError(f"no volume of {SINK} in pactl's answer")
    return max(levels)


def set_sink_volume(volume):
    _pactl("set-sink-volume", SINK, str(volume))


def streams(listing=None):
    """[(application binary, corked)] of the streams playing to the server;
    from `listing`, another server's `pactl list sink-inputs`, when given."""
    found = []
    if listing is None:
        listing = _pactl("list", "sink-inputs")
    for block in listing.split("Sink Input #")[1:]:
        corked = re.search(r"^\s*Corked:\s*(\w+)", block, re.M)
        binary = re.search(r'application\.process\.binary = "([^"]*)"', block)
        found.append((binary.group(1) if binary else "", bool(corked) and corked.group(1) == "yes"))
    return found


# The player's lines on standard error when the sound output goes and returns.
OUTPUT_GONE = "the sound output is gone"
OUTPUT_BACK = "the sound output is back"


def expect_one_line_each_way(case, program):
    """Standard error says once that the output went and once that it came
    back, and nothing in between: the player probed and opened through the
    server's own sink alone, never the sound card's. `case` is the test."""
    lines = program.output().splitlines()
    gone = [i for i, line in enumerate(lines) if OUTPUT_GONE in line]
    back = [i for i, line in enumerate(lines) if OUTPUT_BACK in line]
    case.assertEqual((len(gone), len(back)), (1, 1), program.output())
    case.assertEqual(lines[gone[0]:back[0] + 1], [lines[gone[0]], lines[back[0]]],
                     "lines between the output going and coming back")
