"""Keys on sway's seat through wtype (a virtual keyboard), to whichever window has the focus.

Chords are written as for the X11 harness: "ctrl+o", "alt+f", "Escape";
key names are XKB keysym names. Every wtype call has a time limit.
"""

import subprocess

TIMEOUT = 10
MODIFIERS = {"ctrl": "ctrl", "shift": "shift", "alt": "alt", "super": "logo"}


def chord_args(chord):
    """wtype's arguments for one chord: hold the modifiers, tap the key, let go."""
    *held, name = chord.split("+")
    unknown = [m for m in held if m not in MODIFIERS]
    if unknown or not name:
        raise ValueError(f"cannot type the chord {chord!r}")
    args = []
    for modifier in held:
        args += ["-M", MODIFIERS[modifier]]
    args += ["-k", name]
    for modifier in reversed(held):
        args += ["-m", MODIFIERS[modifier]]
    return args


def key(*chords):
    """Press and release each chord in turn."""
    args = []
    for chord in chords:
        args += chord_args(chord)
    done = subprocess.run(["wtype", *args], capture_output=True, text=True, timeout=TIMEOUT,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"wtype {' '.join(args)} failed ({done.returncode}): "
                           f"{done.stderr.strip()}")
