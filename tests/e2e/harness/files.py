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


def make_disc_image(folder, seconds=(1, 1, 1)):
    """An audio CD image a drive stands in for: one tone a track (raw 16-bit
    stereo little-endian PCM at 44.1 kHz padded to whole 2,352-byte sectors)
    in disc.bin, named by disc.cue. Returns the cue sheet's path."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    sector_bytes, sectors_a_second = 2352, 75
    pcm = bytearray()
    cue = ['FILE "disc.bin" BINARY']
    for number, length in enumerate(seconds, start=1):
        start = len(pcm) // sector_bytes
        cue += [f"  TRACK {number:02d} AUDIO",
                f"    INDEX 01 {start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}"]
        tone = subprocess.run(["sox", "-n", "-t", "raw", "-r", "44100", "-c", "2", "-b", "16",
                               "-e", "signed-integer", "-L", "-", "synth", str(length), "sine",
                               str(220 * number)],
                              check=True, timeout=30, stdin=subprocess.DEVNULL,
                              capture_output=True).stdout
        sectors = max(1, round(length * sectors_a_second))
        pcm += tone[:sectors * sector_bytes].ljust(sectors * sector_bytes, b"\0")
    (folder / "disc.bin").write_bytes(bytes(pcm))
    cue_path = folder / "disc.cue"
    cue_path.write_text("\n".join(cue) + "\n")
    return cue_path
