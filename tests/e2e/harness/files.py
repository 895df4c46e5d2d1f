"""Files the tests give the program: playlists and stand-ins for music."""

import os
import subprocess
from pathlib import Path


def playlist_bytes(lines):
    """A playlist as the program writes it: each path in UTF-8, ended by CR LF."""
    return "".join(f"{line}\r\n" for line in lines).encode("utf-8")


def write_playlist(path, lines):
    """A .ply file holding these paths, one a line."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(playlist_bytes(str(line) for line in lines))
    return path


def make_files(folder, *names):
    """Empty files of these names in `folder` (made as needed); returns their paths."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = [folder / name for name in names]
    for path in paths:
        path.write_bytes(b"")
    return paths


def make_tones(folder, *names, seconds=1):
    """Real sound files of these names (a 440 Hz tone of `seconds`, 44.1 kHz,
    16-bit stereo; sox picks the format from the extension)."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = [folder / name for name in names]
    for path in paths:
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(path),
                        "synth", str(seconds), "sine", "440"],
                       check=True, timeout=30, stdin=subprocess.DEVNULL, capture_output=True)
    return paths


def make_noise(path, size=20000):
    """A file of random bytes: named like music, playable by nothing."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(os.urandom(size))
    return path
