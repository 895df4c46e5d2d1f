"""The compositor, sway, through its IPC (swaymsg) and grim: windows, focus, screenshots.

A window's place on screen is the compositor's alone on Wayland; the program
only knows positions inside its own window. So every point the tests click
is a window's content origin from sway's tree plus a position inside it.
"""

import json
import subprocess
from dataclasses import dataclass

TIMEOUT = 10


def swaymsg(*args):
    """Run swaymsg with these arguments (against $SWAYSOCK); its standard output."""
    done = subprocess.run(["swaymsg", *map(str, args)], capture_output=True, text=True,
                          timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"swaymsg {' '.join(map(str, args))} failed ({done.returncode}): "
                           f"{done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def tree():
    return json.loads(swaymsg("-t", "get_tree"))


@dataclass(frozen=True)
class Window:
    """A client's window as sway shows it; x, y, width, height: its content on the layout."""
    con_id: int
    pid: int
    app_id: str
    title: str
    shell: str  # "xdg_shell" for a native client, "xwayland" for an X11 one
    x: int
    y: int
    width: int
    height: int
    focused: bool
    visible: bool
    floating: bool  # over the tiles rather than one of them

    def center(self):
        return self.x + self.width // 2, self.y + self.height // 2


def windows(pid=None, title=None):
    """The client windows in the tree (tiled and floating), optionally only
    those of process `pid` and titled `title`."""
    found = []
    stack = [tree()]
    while stack:
        node = stack.pop()
        stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        if "pid" not in node or node.get("type") not in ("con", "floating_con"):
            continue
        rect, inner = node["rect"], node["window_rect"]
        window = Window(con_id=node["id"], pid=node["pid"], app_id=node.get("app_id") or "",
                        title=node.get("name") or "", shell=node.get("shell") or "",
                        x=rect["x"] + inner["x"], y=rect["y"] + inner["y"],
                        width=inner["width"], height=inner["height"],
                        focused=bool(node.get("focused")), visible=bool(node.get("visible")),
                        floating=node.get("type") == "floating_con")
        if (pid is None or window.pid == pid) and (title is None or window.title == title):
            found.append(window)
    return found


def window(con_id):
    """The window with this container id, or None when it is gone."""
    return next((w for w in windows() if w.con_id == con_id), None)


def focus(con_id):
    """Give a window the keyboard focus, as a click on its title would."""
    swaymsg(f"[con_id={con_id}]", "focus")


def screenshot(path):
    """The whole output as a PNG file (or PPM, when `path` ends in .ppm)."""
    kind = "ppm" if str(path).endswith(".ppm") else "png"
    done = subprocess.run(["grim", "-t", kind, str(path)], capture_output=True, text=True,
                          timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"grim failed ({done.returncode}): {done.stderr.strip()}")


def colours(image, x, y, width, height):
    """{(r, g, b): count} of the pixels of a rectangle of an image as
    test_look.ppm_pixels reads it: (width, height, rows of (r, g, b))."""
    image_width, image_height, rows = image
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(image_width, x + width), min(image_height, y + height)
    counts = {}
    for row in rows[y0:y1]:
        for pixel in row[x0:x1]:
            counts[pixel] = counts.get(pixel, 0) + 1
    return counts
