"""The test desktop's notification area (trayer), which some tests take away."""

import subprocess
import sys

from . import xinput
from .waiting import wait_until

TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
          "--height", "32", "--transparent", "false", "--SetDockType", "true"]


def tray_host_running():
    return bool(xinput.visible_windows(class_name="^trayer$"))


def start_tray_host():
    """Start a notification area as run.sh does; the run's clean-up ends it
    with the rest of the session."""
    subprocess.Popen(TRAYER, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=False)
    wait_until(tray_host_running, what="the notification area to come up")


def stop_tray_host():
    subprocess.run(["pkill", "-x", "trayer"], check=False)
    wait_until(lambda: not tray_host_running(), what="the notification area to go")


def ensure_tray_host():
    """Every test starts with a notification area; one that went away with an
    earlier test's program is started again, and the log says so."""
    if not tray_host_running():
        print("[e2e] the notification area had gone; starting another", file=sys.stderr)
        start_tray_host()
