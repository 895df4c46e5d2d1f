"""One short tone of every type the player plays, and an audio CD image, for
the soak (bench/soak.py)."""

import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e" / "harness"))
import files  # noqa: E402  (the tests' own makers of sound files)

# The gst-launch-1.0 encoders of the types sox and lame do not write.
GST_ENCODERS = {
    "flac": "flacenc",
    "ogg": "vorbisenc ! oggmux",
    "oga": "vorbisenc ! oggmux",
    "opus": "audioresample ! opusenc ! oggmux",
    "m4a": "avenc_aac ! mp4mux",
    "aac": "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts",
    "wv": "wavpackenc",
    "wma": "avenc_wmav2 bitrate=128000 ! avmux_asf",
}
SOX_TYPES = ("wav", "mp2", "aif", "aiff", "aifc", "au", "snd")
MIDI_TYPES = ("mid", "midi", "rmi")


def _run(command):
    subprocess.run(command, check=True, timeout=60, stdin=subprocess.DEVNULL,
                   capture_output=True)


def _midi(seconds, riff):
    """A standard MIDI file of quarter-second piano notes (in a RIFF RMID
    wrapper for .rmi)."""
    track = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x00")
    for n in range(max(1, round(seconds * 4))):
        pitch = (60, 64, 67, 72)[n % 4]
        track += bytes([0, 0x90, pitch, 0x64, 0x81, 0x70, 0x80, pitch, 0x40])
    track += b"\x00\xff\x2f\x00"
    smf = (b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big")
           + (480).to_bytes(2, "big") + b"MTrk" + len(track).to_bytes(4, "big") + track)
    if not riff:
        return smf
    data = b"data" + len(smf).to_bytes(4, "little") + smf + (b"\0" if len(smf) % 2 else b"")
    return b"RIFF" + (4 + len(data)).to_bytes(4, "little") + b"RMID" + data


def make_every_type(folder, seconds):
    """Paths of one tone of `seconds` a type, in a stable order."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    source = files.make_tones(folder, "source.wav", seconds=seconds)[0]
    made = []
    for kind in SOX_TYPES:
        path = folder / f"tone.{kind}"
        _run(["sox", str(source)] + (["-t", "aifc"] if kind == "aifc" else []) + [str(path)])
        made.append(path)
    path = folder / "tone.mp3"
    _run(["lame", "--quiet", str(source), str(path)])
    made.append(path)
    for kind, encoder in GST_ENCODERS.items():
        path = folder / f"tone.{kind}"
        _run(["gst-launch-1.0", "-q", "filesrc", f"location={source}", "!", "wavparse", "!",
              "audioconvert", "!"] + encoder.split() + ["!", "filesink", f"location={path}"])
        made.append(path)
    for kind in MIDI_TYPES:
        path = folder / f"tone.{kind}"
        path.write_bytes(_midi(seconds, kind == "rmi"))
        made.append(path)
    return made


def make_disc(folder, seconds, tracks=2):
    """A disc image of `tracks` tones; returns the cue sheet's path."""
    return files.make_disc_image(folder, (seconds,) * tracks)
