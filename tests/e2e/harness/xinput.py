"""Real input on the X display through xdotool (XTest): what a user's mouse and keyboard do.

Key names are X keysym names as xdotool takes them: "ctrl+r", "KP_Subtract",
"Return", "alt+e". Every xdotool call has a time limit.
"""

import subprocess
import time

XDOTOOL_TIMEOUT = 10

MODIFIER_KEYS = {"ctrl": "ctrl", "shift": "shift", "alt": "alt"}


def xdotool(*args, timeout=XDOTOOL_TIMEOUT, check=True):
    """Run xdotool with these arguments; return its standard output."""
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))} failed ({done.returncode}): "
                           f"{done.stderr.strip()}")
    return done.stdout


def _modifiers(modifiers):
    if isinstance(modifiers, str):
        modifiers = (modifiers,)
    for modifier in modifiers or ():
        if modifier not in MODIFIER_KEYS:
            raise ValueError(f"unknown modifier {modifier!r}")
    return [MODIFIER_KEYS[modifier] for modifier in modifiers or ()]


def move(x, y):
    # --sync waits for the pointer to move, so it would wait for ever when
    # the pointer is already there.
    if pointer()[:2] != (x, y):
        xdotool("mousemove", "--sync", x, y)


def click(x, y, button=1, modifiers=(), repeat=1):
    """Move the pointer to (x, y) and click there, holding the modifiers
    ("ctrl", "shift", "alt") around the click."""
    held = _modifiers(modifiers)
    move(x, y)
    args = []
    for name in held:
        args += ["keydown", name]
    args += ["click"]
    if repeat > 1:
        args += ["--repeat", repeat, "--delay", 60]
    args += [button]
    for name in reversed(held):
        args += ["keyup", name]
    xdotool(*args)


def key(*keys, delay_ms=40):
    """Press and release each key chord in turn, to whichever window has the focus."""
    xdotool("key", "--delay", delay_ms, *keys)


def type_text(text, delay_ms=12):
    """Type text, character by character, to whichever window has the focus."""
    xdotool("type", "--delay", delay_ms, "--", text)


def drag(start, points, pause=0.2):
    """Press the left button at `start`, move through `points` with a pause
    after each move (a drop target needs to see the pointer arrive and
    settle: one jump straight to the end is not taken as a drop), release."""
    move(*start)
    xdotool("mousedown", 1)
    try:
        for x, y in points:
            time.sleep(pause)
            move(x, y)
        time.sleep(pause)
    finally:
        xdotool("mouseup", 1)


def pointer():
    """(x, y, window id) of the pointer."""
    fields = dict(line.split("=", 1) for line in
                  xdotool("getmouselocation", "--shell").splitlines() if "=" in line)
    return int(fields["X"]), int(fields["Y"]), int(fields.get("WINDOW", "0"))


def active_window():
    """The id of the window that has the focus, or None."""
    out = xdotool("getactivewindow", check=False).strip()
    return int(out) if out.isdigit() else None


def activate(window_id):
    xdotool("windowactivate", window_id, check=False)


def restore(window_id):
    """Show a minimised window again and give it the focus."""
    xdotool("windowmap", "--sync", window_id, check=False)
    xdotool("windowactivate", "--sync", window_id, check=False)


def window_geometry(window_id):
    """(x, y, width, height) of a window on the screen."""
    fields = dict(line.split("=", 1) for line in
                  xdotool("getwindowgeometry", "--shell", window_id).splitlines() if "=" in line)
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def minimize(window_id):
    xdotool("windowminimize", "--sync", window_id)


def visible_windows(pid=None, name=None, class_name=None):
    """Ids of mapped windows matching all given filters (name and class are regexes)."""
    args = ["search", "--all", "--onlyvisible"]
    if pid is not None:
        args += ["--pid", pid]
    if class_name is not None:
        args += ["--class", class_name]
    if name is not None:
        args += ["--name", name]
    if pid is None and class_name is None and name is None:
        args += ["--name", ".*"]
    out = xdotool(*args, check=False)
    return [int(line) for line in out.split() if line.isdigit()]
