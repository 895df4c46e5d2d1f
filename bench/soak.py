#!/usr/bin/env python3
"""Soak: the player loops over short files for COUNT item changes; after each
change its resident memory, open file descriptors and threads are sampled.

Runs inside bench/desktop.sh (a private X display and sound server). Each item
starts a new stream on the sound server, which `pactl subscribe` reports: that
is how a change is seen. The pause before each item is 1.5 to 2.5 s, so 300
changes take about ten minutes.
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

GROWTH_LIMIT_KIB = 5 * 1024
SETTLE_AFTER = 50


def sample(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
    rss = int(fields["VmRSS"].split()[0])
    threads = int(fields["Threads"])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return rss, fds, threads


def main():
    binary, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 300
    work = Path(tempfile.mkdtemp(prefix="soak."))
    tones = []
    for name in ("a", "b", "c"):
        path = work / f"{name}.wav"
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(path),
                        "synth", "0.2", "sine", "440"], check=True)
        tones.append(str(path))
    playlist = work / "soak.ply"
    playlist.write_bytes("".join(f"{t}\r\n" for t in tones).encode())
    config = work / "config" / "cantorix"
    config.mkdir(parents=True)
    (config / "Audio Playlist.ini").write_text("[Settings]\nLoop=True\n")
    env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"),
               XDG_DATA_HOME=str(work / "data"), QT_QPA_PLATFORM="xcb")
    env.pop("CANTORIX_AUDIO_SINK", None)

    events = subprocess.Popen(["pactl", "subscribe"], stdout=subprocess.PIPE, text=True)
    player = subprocess.Popen([binary, str(playlist)], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.pid),
                              "--name", "^Cantorix$"], capture_output=True).returncode != 0:
            if time.monotonic() > deadline or player.poll() is not None:
                sys.exit("soak: the player's window did not appear")
            time.sleep(0.2)
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.pid),
                                 "--name", "^Cantorix$"], capture_output=True,
                                text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+p"], check=True)

        samples = []
        for line in events.stdout:
            if "'new' on sink-input" not in line:
                continue
            if player.poll() is not None:
                sys.exit(f"soak: the player ended (status {player.returncode})")
            samples.append(sample(player.pid))
            n = len(samples)
            rss, fds, threads = samples[-1]
            print(f"change {n}: rss {rss} KiB, fds {fds}, threads {threads}", flush=True)
            if n >= count:
                break
        # What the open descriptors are, to tell a leak's kind.
        kinds = {}
        for fd in os.listdir(f"/proc/{player.pid}/fd"):
            try:
                target = os.readlink(f"/proc/{player.pid}/fd/{fd}")
            except OSError:
                continue
            kind = target.split(":")[0] if ":" in target else target
            kinds[kind] = kinds.get(kind, 0) + 1
        print("open descriptors: " + ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))
    finally:
        player.terminate()
        events.terminate()
        player.wait(10)

    base = samples[min(SETTLE_AFTER, len(samples)) - 1]
    last = samples[-1]
    growth = [last[i] - base[i] for i in range(3)]
    print(f"after change {min(SETTLE_AFTER, len(samples))} to change {len(samples)}: "
          f"rss {growth[0]:+d} KiB, fds {growth[1]:+d}, threads {growth[2]:+d}")
    ok = growth[0] < GROWTH_LIMIT_KIB and growth[1] <= 0 and growth[2] <= 0
    print("soak: " + ("flat" if ok else "GROWS"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
